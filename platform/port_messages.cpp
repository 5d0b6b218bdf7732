#include "platform/port_messages.hpp"

namespace meldor {

void report_failure(Screen& screen, bool at_line_start, std::string_view text,
                    std::string_view advice) {
  if (!at_line_start) {
    screen.print("\n");
  }
  for (const std::string_view line : {text, advice}) {
    if (!line.empty()) {
      screen.print("meldor: ");
      screen.print_host_text(line);
      screen.print("\n");
    }
  }
}

}  // namespace meldor
