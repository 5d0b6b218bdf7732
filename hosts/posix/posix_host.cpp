#include "hosts/posix/posix_host.hpp"

#include <csignal>
#include <string>

#include "hosts/posix/restore.hpp"

namespace meldor {

PosixHost::PosixHost()
    : output_closed_(occupy_closed_standard_descriptors()),
      utf8_(locale_is_utf8()),
      listing_(utf8_, output_closed_),
      screen_(utf8_),
      host_{screen_, listing_, files_, ports_, keyboard_, clock_, NameStyle::posix} {
  // A listing into a pipe whose reader has gone fails with EPIPE, and the
  // run ends through end_quietly_without_reader.
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
  install_restoring_signal_handlers();
}

void PosixHost::report_failure(std::string_view text) {
  screen_.print(screen_.at_line_start() ? "" : "\n");
  // Device names and the system's texts are the host's: never converted.
  // Each line of the text stands on a line of its own ("meldor: ..." within
  // the text included), also on a terminal, which would show a line end
  // inside a host text as "?".
  for (bool first = true;; first = false) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (first || line.substr(0, 8) != "meldor: ") {
      screen_.print("meldor: ");
    }
    screen_.print_host_text(line);
    screen_.print("\n");
    if (end == std::string_view::npos) {
      return;
    }
    text.remove_prefix(end + 1);
  }
}

void PosixHost::end_quietly_without_reader() {
  keyboard_.stop_waiting();
  screen_.restore_cursor();
  end_by_signal(SIGPIPE);
}

}  // namespace meldor
