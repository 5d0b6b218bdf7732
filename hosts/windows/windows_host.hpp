// The whole Windows host: what a run gets, and how it ends.
#pragma once

#include <string>
#include <string_view>

#include "hosts/windows/console.hpp"
#include "hosts/windows/files.hpp"
#include "hosts/windows/keyboard.hpp"
#include "hosts/windows/serial_ports.hpp"
#include "platform/host.hpp"

namespace meldor {

// Whether a run ends by asking for a key: only when the program is the only
// process on its console (`console_processes`, as GetConsoleProcessList
// counts them: a double-click, a file dropped onto it) and its three
// standard handles are that console. Started from cmd, PowerShell or a
// script there are two processes or more; a redirected handle is none.
bool waits_for_key(unsigned long console_processes, bool standard_handles_are_console);

class WindowsHost {
 public:
  // Keeps the system's error boxes away (a drive without a medium is an
  // error text, not a dialog) and has the console events restore the
  // cursor and the port.
  WindowsHost();
  Host& host() { return host_; }
  // The command-line tail, as UTF-8.
  static std::string command_line_tail();
  // Prints "meldor: " and `text` on a line of its own, and so `advice` on
  // the next line unless it is empty.
  void report_failure(std::string_view text, std::string_view advice = {});
  // meldor's: a value of MELDOR_STATUS that asks for nothing is said before
  // the run, which goes on as without it.
  void report_unknown_status_style();
  // When the program is the only process on its console (started by a
  // double-click, or by dropping a file onto it), the window would close
  // with its end: asks for a key and waits for it. Started from cmd,
  // PowerShell or a script, or with a standard handle redirected, it returns
  // at once.
  void keep_own_console_until_a_key();
  // Ends the process with `status`, once all is written and put back: the
  // console handler goes first, then the process is terminated as a whole,
  // so that neither a console event arriving now nor the system's work at
  // a process's exit (the C library's, the libraries' detaching, threads
  // that the console starts) can change how it ends.
  [[noreturn]] void end(int status);

 private:
  WindowsListingOutput listing_;
  WindowsScreen screen_;
  WindowsFileSystem files_;
  WindowsSerialPorts ports_;
  WindowsKeyboard keyboard_;
  WindowsClock clock_;
  Host host_;
};

}  // namespace meldor
