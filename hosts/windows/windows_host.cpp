/*
 * Binds the Windows devices into the one Host that a run works with, and handles the moments
 * around that run: a notice before it, the pause on a console of its own after it, and the end of
 * the process. The constructor installs the console handler, which end removes again.
 */
#include "hosts/windows/windows_host.hpp"

#include <windows.h>

#include "hosts/windows/restore.hpp"
#include "hosts/windows/text.hpp"
#include "platform/port_messages.hpp"

namespace meldor {

WindowsHost::WindowsHost()
    : host_{screen_,
            listing_,
            files_,
            ports_,
            keyboard_,
            clock_,
            NameStyle::dos,
            status_style(system_environment()),
            "README.txt",
            listing_style(system_environment()),
            info_file_name(system_environment())} {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  install_restoring_console_handler();
}

void WindowsHost::report_unknown_status_style() {
  if (const std::string notice = status_style_notice(system_environment()); !notice.empty()) {
    meldor::report_failure(screen_, true, notice);
  }
}

std::string WindowsHost::command_line_tail() {
  return wide_to_utf8(meldor::command_line_tail(::GetCommandLineW()));
}

bool waits_for_key(unsigned long console_processes, bool standard_handles_are_console) {
  return console_processes == 1 && standard_handles_are_console;
}

void WindowsHost::keep_own_console_until_a_key() {
  // Two slots are enough: the call returns the full count even when the list does not fit, and 0
  // on failure, so only an exact 1 can lead to the wait.
  DWORD processes[2] = {};
  const DWORD count = ::GetConsoleProcessList(processes, 2);
  bool consoles = true;
  for (const DWORD id : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, so a single redirected handle turns this false.
    consoles = consoles && ::GetConsoleMode(::GetStdHandle(id), &mode) != 0;
  }
  if (!waits_for_key(count, consoles)) {
    return;
  }
  void* const input = ::GetStdHandle(STD_INPUT_HANDLE);
  ::FlushConsoleInputBuffer(input);  // keys typed during the run do not count
  screen_.print(
      "\nTaste dr\x81"
      "cken, um das Fenster zu schlie\xE1"
      "en.");
  while (!keyboard_.key_waiting()) {
    // Mouse and focus events signal the handle too, so key_waiting is asked again after each
    // wake-up; a failed wait gives up instead of looping.
    if (::WaitForSingleObject(input, INFINITE) != WAIT_OBJECT_0) {
      return;
    }
  }
  keyboard_.read_key();
  screen_.print("\n");
}

void WindowsHost::end(int status) {
  remove_restoring_console_handler();
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
  ::ExitProcess(static_cast<UINT>(status));  // only if terminating failed
}

void WindowsHost::report_failure(std::string_view text, std::string_view advice) {
  meldor::report_failure(screen_, screen_.at_line_start(), text, advice);
}

}  // namespace meldor
