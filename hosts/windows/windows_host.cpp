#include "hosts/windows/windows_host.hpp"

#include <windows.h>

#include "hosts/windows/restore.hpp"
#include "hosts/windows/text.hpp"

namespace meldor {

WindowsHost::WindowsHost()
    : host_{screen_,        listing_,       files_,       ports_,          keyboard_,       clock_,
            NameStyle::dos, status_style(), "README.txt", listing_style(), info_file_name()} {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  install_restoring_console_handler();
}

std::string WindowsHost::command_line_tail() {
  return wide_to_utf8(meldor::command_line_tail(::GetCommandLineW()));
}

void WindowsHost::keep_own_console_until_a_key() {
  DWORD processes[2] = {};
  if (::GetConsoleProcessList(processes, 2) != 1) {
    return;
  }
  for (const DWORD id : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    DWORD mode = 0;
    if (::GetConsoleMode(::GetStdHandle(id), &mode) == 0) {
      return;
    }
  }
  void* const input = ::GetStdHandle(STD_INPUT_HANDLE);
  ::FlushConsoleInputBuffer(input);  // keys typed during the run do not count
  screen_.print(
      "\nTaste dr\x81"
      "cken, um das Fenster zu schlie\xE1"
      "en.");
  while (!keyboard_.key_waiting()) {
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
  std::string lines = screen_.at_line_start() ? "" : "\n";
  for (const std::string_view line : {text, advice}) {
    if (!line.empty()) {
      lines += "meldor: ";
      lines += line;
      lines += '\n';
    }
  }
  screen_.print_host_text(lines);
}

}  // namespace meldor
