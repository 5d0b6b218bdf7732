/*
 * Builds the message texts the program sources share and hands each to the Screen it is given; no
 * state is kept between calls.
 */
#include "sources/source.hpp"

#include <string>

namespace meldor {

std::string number_text(std::int64_t value) {
  // The first character is a blank for zero and above: 42 gives " 42", -7 gives "-7". The summary
  // line therefore has no blank of its own behind "wurden".
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(value < 0 ? -value : value);
  return text;
}

std::string number_item(std::int64_t value) { return number_text(value) + ' '; }

void print_progress_text(Screen& screen, std::string_view lead, const std::string& full_name) {
  std::string text(lead);
  text += '"';
  screen.print_with_host_text(text, full_name, "\".");
}

void print_summary_line(Screen& screen, std::int64_t count) {
  screen.print("\nEs wurden" + number_text(count) + " Byte CCONTROL-Code eingelesen.\n");
}

void print_line_feed_hint(Screen& screen, const OpenedFile& file) {
  std::string text("meldor: Die Zeilen enden mit LF statt CR LF; Umwandlung siehe ");
  text += file.manual_page;
  text += '\n';
  screen.print(text);
}

SourceResult end_with_failure(Screen& screen, std::string_view message) {
  std::string text(message);
  text += '\n';
  screen.print(text);
  // The empty result tells the caller that the run is over.
  return std::nullopt;
}

}  // namespace meldor
