#include "platform/port_messages.hpp"

#include <algorithm>

namespace meldor {

void report_failure(Screen& screen, bool at_line_start, std::string_view text,
                    std::string_view advice) {
  if (!at_line_start) {
    screen.print("\n");
  }
  const auto print_line = [&screen](std::string_view line) {
    if (!line.empty()) {
      screen.print_with_host_text("meldor: ", line, "\n");
    }
  };
  print_line(text);
  // The advice is the program's own and may have several lines.
  while (!advice.empty()) {
    const std::size_t end = std::min(advice.find('\n'), advice.size());
    print_line(advice.substr(0, end));
    advice.remove_prefix(std::min(advice.size(), end + 1));
  }
}

}  // namespace meldor
