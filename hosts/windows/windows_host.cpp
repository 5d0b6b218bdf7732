#include "hosts/windows/windows_host.hpp"

#include <windows.h>

#include "hosts/windows/restore.hpp"
#include "hosts/windows/text.hpp"

namespace meldor {

WindowsHost::WindowsHost()
    : host_{screen_, listing_,       files_,         ports_,      keyboard_,
            clock_,  NameStyle::dos, status_style(), "README.txt"} {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  install_restoring_console_handler();
}

std::string WindowsHost::command_line_tail() {
  return wide_to_utf8(meldor::command_line_tail(::GetCommandLineW()));
}

void WindowsHost::report_failure(std::string_view text) {
  std::string line = screen_.at_line_start() ? "" : "\n";
  line += "meldor: ";
  line += text;
  line += '\n';
  screen_.print_host_text(line);
}

}  // namespace meldor
