#include "sources/dat_reader.hpp"

#include <algorithm>

#include "sources/line_stream.hpp"
#include "sources/text_numbers.hpp"

namespace meldor {

namespace {

constexpr std::string_view header = "CCTRL-BASIC";

// Failures of files that the compiler never writes; each ends the run
// without a listing.
constexpr std::string_view no_length_line = " Falsches Dateiformat, da die L\x84ngenangabe fehlt!";
constexpr std::string_view negative_length =
    " Falsches Dateiformat, da die L\x84ngenangabe negativ ist!";
constexpr std::string_view length_out_of_range =
    " Falsches Dateiformat, da die L\x84ngenangabe au\xE1"
    "erhalb von -32768 bis 32767 liegt!";
constexpr std::string_view too_many_values =
    " Falsches Dateiformat, da die Datei mehr als 32767 Werte enth\x84lt!";

std::string value_out_of_range(std::int64_t index) {
  return " Falsches Dateiformat, da der Wert an Position" + number_item(index) +
         "au\xE1"
         "erhalb von -32768 bis 32767 liegt!";
}

std::string position_message(std::int64_t index, std::int64_t value) {
  return "Fehlerhaftes Dateiformat: An Position" + number_item(index) + "wird" +
         number_item(value) + "geschrieben.\n";
}

// What the first line is: exactly the header; the header with a line feed
// where its line should end, as in a file with Unix line ends (which reads as
// one long line); or something else. Reads at most one byte more than the
// header has before it knows.
enum class HeaderLine { exact, header_and_line_feed, other };

HeaderLine read_header_line(LineStream& lines) {
  std::size_t length = 0;
  bool same = true;
  bool line_feed_behind = false;
  lines.read_line([&](std::string_view piece) {
    for (const char c : piece) {
      same = length < header.size() && header[length] == c;
      if (!same) {
        line_feed_behind = length == header.size() && c == '\n';
        return false;
      }
      ++length;
    }
    return true;
  });
  if (same && length == header.size()) {
    return HeaderLine::exact;
  }
  return line_feed_behind ? HeaderLine::header_and_line_feed : HeaderLine::other;
}

}  // namespace

SourceResult read_dat_file(const OpenedFile& file, Screen& screen) {
  print_progress_text(screen, "Ich lese die CCBASIC-DAT-Datei ", file.full_name);
  LineStream lines(file.input);

  if (!lines.line_available()) {
    return end_with_failure(screen, empty_file);
  }
  if (const HeaderLine first = read_header_line(lines); first != HeaderLine::exact) {
    end_with_failure(screen, wrong_format);
    if (first == HeaderLine::header_and_line_feed) {
      print_line_feed_hint(screen, file);
    }
    return std::nullopt;
  }
  if (!lines.line_available()) {
    return end_with_failure(screen, no_length_line);
  }
  NumberScanner length_field;
  lines.read_line([&](std::string_view piece) {
    length_field.feed(piece);
    return true;  // the whole line is read, so that the code lines follow it
  });
  const auto length = to_int16(length_field.rounded_value());
  if (!length) {
    return end_with_failure(screen, length_out_of_range);
  }
  if (*length < 0) {
    return end_with_failure(screen, negative_length);
  }

  const std::int64_t n = *length;
  ProgramImage image(static_cast<std::size_t>(n));
  std::int64_t m = 0;
  std::string failure;
  const auto store = [&](std::optional<std::int16_t> value) {
    if (m < n && value) {  // nearly every value; n is at most 32767
      image[static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(*value & 0xFF);
      ++m;
      return true;
    }
    if (m == 32767) {
      failure = too_many_values;
      return false;
    }
    if (!value) {
      failure = value_out_of_range(m);
      return false;
    }
    ++m;
    if (m <= n) {
      image[static_cast<std::size_t>(m - 1)] = static_cast<std::uint8_t>(*value & 0xFF);
    } else {
      screen.print(position_message(m - 1, *value));
    }
    return true;
  };

  FieldSplitter fields;
  while (lines.line_available()) {
    // Nearly every line: short fields, all of which have their place.
    if (lines.read_whole_line([&](std::string_view line) {
          // Past the N-th value (reported, not stored) there is no room.
          const std::size_t room = m < n ? static_cast<std::size_t>(n - m) : 0;
          const std::size_t count = read_short_fields(line, image.data() + std::min(m, n), room);
          m += static_cast<std::int64_t>(count);
          return count != 0;
        })) {
      if (m == n) {
        break;
      }
      continue;
    }
    lines.read_line([&](std::string_view piece) { return fields.feed(piece, store); });
    if (!fields.end_line(store)) {
      return end_with_failure(screen, failure);
    }
    if (m == n) {
      break;
    }
  }
  print_summary_line(screen, n);
  return image;
}

}  // namespace meldor
