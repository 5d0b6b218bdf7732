// What every program source shares: the image it returns and the frame of
// its screen messages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.hpp"
#include "platform/program_size.hpp"

namespace meldor {

// The code bytes of the tokenised program, in order. They are kept behind
// four zero bytes, from the first of which the listing counts addresses, so
// a source reads them into place and the listing takes them as they are.
class ProgramImage {
 public:
  ProgramImage() = default;
  // `size` zero bytes.
  explicit ProgramImage(std::size_t size) : bytes_(program_start + size, 0) {}
  template <typename Iterator>
  ProgramImage(Iterator first, Iterator last)
      : bytes_(program_start + static_cast<std::size_t>(std::distance(first, last)), 0) {
    std::copy(first, last, bytes_.begin() + program_start);
  }

  [[nodiscard]] std::size_t size() const { return bytes_.size() - program_start; }
  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] std::uint8_t* data() { return bytes_.data() + program_start; }
  std::uint8_t& operator[](std::size_t index) { return bytes_[program_start + index]; }
  [[nodiscard]] auto begin() const { return bytes_.begin() + program_start; }
  [[nodiscard]] auto end() const { return bytes_.end(); }
  void reserve(std::size_t size) { bytes_.reserve(program_start + size); }
  void push_back(std::uint8_t byte) { bytes_.push_back(byte); }
  void append(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  }
  bool operator==(const ProgramImage& other) const = default;

  // The four zero bytes and the code bytes.
  [[nodiscard]] std::span<const std::uint8_t> prefixed() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_ = std::vector<std::uint8_t>(program_start, 0);
};

// A source's result: the complete image, or nothing when the source has
// ended the run (its message is then on the screen).
using SourceResult = std::optional<ProgramImage>;

// An input file, open, and its name as shown in every message; and where
// the user reads how to convert a file with Unix line ends.
struct OpenedFile {
  std::string full_name;
  InputFile& input;
  std::string_view manual_page = default_manual_page;
};

// A number printed as an item of its own: sign position, digits, one blank.
std::string number_item(std::int64_t value);
// A number joined into a text: sign position and digits.
std::string number_text(std::int64_t value);

// `lead` (which ends in a blank), the quoted file name and a full stop; no
// line end.
void print_progress_text(Screen& screen, std::string_view lead, const std::string& full_name);

// A line end, then "Es wurden" with `count` and the rest of the summary line.
void print_summary_line(Screen& screen, std::int64_t count);

// Prints `message` (it begins with a blank) and a line end; the run ends.
SourceResult end_with_failure(Screen& screen, std::string_view message);

// The format failure shared by the readers.
inline constexpr std::string_view wrong_format = " Falsches Dateiformat!";
// A text file without a first line (empty, or Ctrl-Z first).
inline constexpr std::string_view empty_file = " Falsches Dateiformat, da die Datei leer ist!";

// After a format failure of a text file whose lines end in a line feed
// alone: a line of its own that says so and where to read how to convert it.
void print_line_feed_hint(Screen& screen, const OpenedFile& file);

}  // namespace meldor
