#include "hosts/posix/posix_host.hpp"

#include <csignal>
#include <string>

#include "hosts/posix/restore.hpp"
#include "platform/port_messages.hpp"

namespace meldor {

PosixHost::PosixHost()
    : output_closed_(occupy_closed_standard_descriptors()),
      utf8_(locale_is_utf8()),
      listing_(utf8_, output_closed_),
      screen_(utf8_),
      host_{screen_,          listing_,        files_,
            ports_,           keyboard_,       clock_,
            NameStyle::posix, status_style(),  default_manual_page,
            listing_style(),  info_file_name()} {
  // A listing into a pipe whose reader has gone fails with EPIPE, and the
  // run ends through end_quietly_without_reader. The restoring handlers
  // come with the first change to the terminal or a port (restore.hpp).
  static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
}

void PosixHost::report_unknown_status_style() {
  if (const std::string notice = status_style_notice(); !notice.empty()) {
    meldor::report_failure(screen_, true, notice);
  }
}

void PosixHost::report_failure(std::string_view text, std::string_view advice) {
  meldor::report_failure(screen_, screen_.at_line_start(), text, advice);
}

void PosixHost::end_quietly_without_reader() {
  keyboard_.stop_waiting();
  screen_.restore_cursor();
  end_by_signal(SIGPIPE);
}

}  // namespace meldor
