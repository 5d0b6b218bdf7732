#include "sources/dat_reader.hpp"

#include <algorithm>
#include <span>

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

// Whether the next line is exactly the header; reads at most one byte more
// than the header has before it knows.
bool read_header_line(LineStream& lines) {
  std::size_t length = 0;
  bool same = true;
  lines.read_line([&](std::string_view piece) {
    for (const char c : piece) {
      same = same && length < header.size() && header[length] == c;
      ++length;
      if (!same) {
        return false;
      }
    }
    return true;
  });
  return same && length == header.size();
}

}  // namespace

SourceResult read_dat_file(const OpenedFile& file, Screen& screen) {
  print_progress_text(screen, "Ich lese die CCBASIC-DAT-Datei ", file.full_name);
  LineStream lines(file.input);

  if (!lines.line_available()) {
    return end_with_failure(screen, empty_file);
  }
  if (!read_header_line(lines)) {
    return end_with_failure(screen, wrong_format);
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
  // Each value goes to its place, one beyond the N-th is reported instead;
  // a value out of range, or more than 32767 of them, fail the file.
  const auto store = [&](const FieldBatch& batch) {
    const std::span<const std::int16_t> values = batch.values;
    // Nearly every value has its place in the image.
    const std::size_t placed =
        std::min(values.size(), static_cast<std::size_t>(n - std::min(m, n)));
    std::uint8_t* const place = image.data() + std::min(m, n);
    for (std::size_t i = 0; i < placed; ++i) {
      place[i] = static_cast<std::uint8_t>(values[i] & 0xFF);
    }
    m += static_cast<std::int64_t>(placed);
    for (const std::int16_t value : values.subspan(placed)) {
      if (m == 32767) {
        failure = too_many_values;
        return false;
      }
      ++m;
      screen.print(position_message(m - 1, value));
    }
    if (batch.then_out_of_range) {
      failure = m == 32767 ? std::string(too_many_values) : value_out_of_range(m);
      return false;
    }
    return true;
  };

  FieldReader fields;
  while (lines.line_available()) {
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
