// A second opinion on the text readers: the same file read the plain way,
// all of it in memory, every field through the full number scanner. The
// readers stream their files through a fixed buffer and read short fields
// in blocks; both must agree on every field and on the image.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_host.hpp"
#include "platform/program_size.hpp"
#include "sources/bin_reader.hpp"
#include "sources/text_numbers.hpp"

namespace meldor::fuzzing {

// The lines of a DOS text file: CR ends a line, LF directly behind it
// belongs to the line end, Ctrl-Z ends the data.
inline std::vector<std::string_view> plain_lines(std::string_view data) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < data.size() && data[at] != '\x1a') {
    std::size_t end = at;
    while (end < data.size() && data[end] != '\r' && data[end] != '\x1a') ++end;
    lines.push_back(data.substr(at, end - at));
    if (end == data.size() || data[end] == '\x1a') break;
    at = end + 1;
    if (at < data.size() && data[at] == '\n') ++at;
  }
  return lines;
}

// The values of a line: blanks at both ends dropped, then cut at every
// blank, each field read by the full scanner.
inline std::vector<std::optional<std::int16_t>> plain_fields(std::string_view line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  std::vector<std::optional<std::int16_t>> values;
  for (;;) {
    const std::size_t blank = line.find(' ');
    values.push_back(field_value(line.substr(0, blank)));
    if (blank == std::string_view::npos) return values;
    line.remove_prefix(blank + 1);
  }
}

// The field reader fed in pieces of 1 to 7 characters must give the same
// values, field by field.
inline void require_same_fields(std::string_view line,
                                const std::vector<std::optional<std::int16_t>>& expected) {
  std::vector<std::optional<std::int16_t>> got;
  const auto collect = [&got](const FieldBatch& batch) {
    got.insert(got.end(), batch.values.begin(), batch.values.end());
    if (batch.then_out_of_range) got.emplace_back();
    return true;
  };
  FieldReader reader;
  std::size_t piece = 1;
  for (std::size_t at = 0; at < line.size(); at += piece, piece = piece % 7 + 1) {
    reader.feed(line.substr(at, piece), collect);
  }
  reader.end_line(collect);
  require(got == expected);
}

// The DAT reader's image, read the plain way; nothing when it fails.
inline std::optional<ProgramImage> plain_dat_image(std::string_view data) {
  const auto lines = plain_lines(data);
  if (lines.size() < 2 || lines[0] != "CCTRL-BASIC") return std::nullopt;
  const auto length = field_value(lines[1]);
  if (!length || *length < 0) return std::nullopt;
  const auto n = static_cast<std::size_t>(*length);
  ProgramImage image(n);
  std::size_t m = 0;
  // Code lines until N values have come; values beyond N are reported and
  // dropped, and reading goes on to the end then.
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const auto values = plain_fields(lines[i]);
    require_same_fields(lines[i], values);
    for (const auto& value : values) {
      if (m == longest_program || !value) return std::nullopt;
      if (m < n) image[m] = static_cast<std::uint8_t>(*value & 0xFF);
      ++m;
    }
    if (m == n) break;
  }
  return image;
}

// The CODE.TXT reader's image, read the plain way; nothing when it fails.
inline std::optional<ProgramImage> plain_code_txt_image(std::string_view data) {
  const auto lines = plain_lines(data);
  if (lines.empty()) return std::nullopt;
  const std::string_view line = lines[0];
  if (line.find_first_not_of(" 0123456789") != std::string_view::npos) return std::nullopt;
  const auto blanks = static_cast<std::size_t>(std::count(line.begin(), line.end(), ' '));
  if (blanks > longest_program) return std::nullopt;
  const auto values = plain_fields(line);
  require_same_fields(line, values);
  ProgramImage image;
  for (const auto& value : values) {
    if (!value) return std::nullopt;
    image.push_back(static_cast<std::uint8_t>(*value & 0xFF));
  }
  if (values.size() != blanks) return std::nullopt;
  return image;
}

// Runs `reader` on `data` and requires the image the plain way gives.
inline int compare_with_second_opinion(SourceResult (*reader)(const OpenedFile&, Screen&),
                                       std::optional<ProgramImage> (*plain)(std::string_view),
                                       const std::uint8_t* data, std::size_t size) {
  // Read in small pieces, and as a file system gives them, as much as the
  // reader asks for: then most lines lie whole in its buffer.
  std::size_t screen_bytes = 0;
  for (const std::size_t piece : {std::size_t{7}, size}) {
    MemoryFile file(data, size, piece);
    CountingScreen screen;
    const SourceResult image = reader(OpenedFile{"PROG", file}, screen);
    require(!image || image->size() <= longest_program);
    require(image == plain(std::string_view(reinterpret_cast<const char*>(data), size)));
    require(piece == 7 || screen.bytes == screen_bytes);  // the same messages both ways
    screen_bytes = screen.bytes;
  }
  return 0;
}

}  // namespace meldor::fuzzing
