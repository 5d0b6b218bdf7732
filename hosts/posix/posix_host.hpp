// The whole POSIX host: what a run gets, and how it ends.
#pragma once

#include <string_view>

#include "hosts/posix/console.hpp"
#include "hosts/posix/files.hpp"
#include "hosts/posix/keyboard.hpp"
#include "hosts/posix/serial_ports.hpp"
#include "platform/host.hpp"

namespace meldor {

class PosixHost {
 public:
  // Reads the locale, makes a write to a closed pipe an error instead of a
  // signal (so that the terminal is restored first), and has fatal signals
  // restore the terminal and the port.
  PosixHost();
  Host& host() { return host_; }
  // Prints "meldor: " and `text` on a line of its own, and so `advice` on
  // the next line unless it is empty.
  void report_failure(std::string_view text, std::string_view advice = {});
  // meldor's: a value of MELDOR_STATUS that asks for nothing is said before
  // the run, which goes on as without it.
  void report_unknown_status_style();
  // The reader of standard output has gone: restores the terminal, prints
  // nothing, and ends as a program killed by SIGPIPE does, as `cat` does.
  [[noreturn]] void end_quietly_without_reader();

 private:
  bool output_closed_;
  bool utf8_;
  PosixListingOutput listing_;
  PosixScreen screen_;
  PosixFileSystem files_;
  PosixSerialPorts ports_;
  PosixKeyboard keyboard_;
  PosixClock clock_;
  Host host_;
};

}  // namespace meldor
