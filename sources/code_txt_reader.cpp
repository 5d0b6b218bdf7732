#include "sources/code_txt_reader.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "platform/program_size.hpp"
#include "sources/bin_reader.hpp"
#include "sources/line_stream.hpp"
#include "sources/text_numbers.hpp"

namespace meldor {

namespace {

constexpr std::string_view unknown_characters =
    " Falsches Dateiformat, da unbekannte Zeichen vorhanden!";
// Failures of files that C-Control/PLUS never writes; each ends the run
// without a listing.
constexpr std::string_view too_many_blanks =
    " Falsches Dateiformat, da mehr als 32767 Token vorhanden!";
constexpr std::string_view value_too_large =
    " Falsches Dateiformat, da ein Wert gr\x94\xE1"
    "er als 32767 ist!";
constexpr std::string_view more_values_than_blanks =
    " Falsches Dateiformat, da mehr Werte als Leerzeichen vorhanden!";

std::string count_message(std::int64_t values, std::int64_t blanks) {
  return " Falsches Dateiformat, da nur" + number_item(values) + "von" + number_item(blanks) +
         "Token gelesen!";
}

}  // namespace

SourceResult read_code_txt_file(const OpenedFile& file, Screen& screen) {
  print_progress_text(screen, "Ich lese die CCPLUS-TXT-Datei ", file.full_name);

  // The first line is read once, in pieces: its characters are checked, its
  // blanks counted and its values kept (as many as an image can hold) in one
  // go, and the verdicts are given afterwards in the order of their tests.
  ProgramImage values;
  std::uint64_t value_count = 0;
  std::uint64_t blanks = 0;
  bool unknown_character = false;
  bool line_feed_first = false;
  bool large_value = false;
  {
    values.reserve(longest_program);  // pages the values never reach stay untouched
    LineStream lines(file.input);
    if (!lines.line_available()) {
      return end_with_failure(screen, empty_file);
    }
    const auto keep = [&](const FieldBatch& batch) {
      value_count += batch.values.size() + (batch.then_out_of_range ? 1 : 0);
      large_value = large_value || batch.then_out_of_range;
      // As many as the image holds; a value out of range fails the file,
      // whatever the image then holds.
      std::array<std::uint8_t, 256> bytes;
      for (std::size_t start = 0; start < batch.values.size(); start += bytes.size()) {
        const std::size_t count = std::min(bytes.size(), batch.values.size() - start);
        for (std::size_t i = 0; i < count; ++i) {
          bytes[i] = static_cast<std::uint8_t>(batch.values[start + i] & 0xFF);
        }
        const auto room = static_cast<std::size_t>(
            longest_program - std::min<std::uint64_t>(values.size(), longest_program));
        values.append(std::span<const std::uint8_t>(bytes.data(), std::min(count, room)));
      }
      return true;
    };
    FieldReader fields;
    lines.read_line([&](std::string_view piece) {
      // Counted over the whole piece without a branch per character, which
      // the compiler turns into vector instructions; an unknown character
      // ends the reading all the same, at the end of its piece. The counts
      // are bytes over blocks of 255 characters, so that the vectors hold
      // as many of them as they can.
      std::size_t piece_blanks = 0;
      unsigned unknown_in_piece = 0;
      for (std::size_t start = 0; start < piece.size(); start += 255) {
        const std::size_t stop = std::min(piece.size(), start + 255);
        std::uint8_t block_blanks = 0;
        std::uint8_t unknown_in_block = 0;
        for (std::size_t i = start; i < stop; ++i) {
          const auto byte = static_cast<unsigned char>(piece[i]);
          const std::uint8_t blank = byte == ' ' ? 1 : 0;
          block_blanks = static_cast<std::uint8_t>(block_blanks + blank);
          unknown_in_block |= static_cast<std::uint8_t>(
              (static_cast<unsigned char>(byte - '0') > 9 ? 1 : 0) & (blank ^ 1));
        }
        piece_blanks += block_blanks;
        unknown_in_piece |= unknown_in_block;
      }
      if (unknown_in_piece != 0) {
        unknown_character = true;
        // A line feed first among them: a file with Unix line ends.
        line_feed_first = *std::find_if(piece.begin(), piece.end(), [](char c) {
          return c != ' ' && (c < '0' || c > '9');
        }) == '\n';
        return false;
      }
      blanks += piece_blanks;
      fields.feed(piece, keep);
      return true;
    });
    fields.end_line(keep);
  }

  if (unknown_character) {
    end_with_failure(screen, unknown_characters);
    if (line_feed_first) {
      print_line_feed_hint(screen, file);
    }
    return std::nullopt;
  }
  if (blanks > longest_program) {
    return end_with_failure(screen, too_many_blanks);
  }
  if (large_value) {
    return end_with_failure(screen, value_too_large);
  }
  if (value_count > blanks) {
    return end_with_failure(screen, more_values_than_blanks);
  }
  if (value_count < blanks) {
    return end_with_failure(screen, count_message(static_cast<std::int64_t>(value_count),
                                                  static_cast<std::int64_t>(blanks)));
  }
  print_summary_line(screen, static_cast<std::int64_t>(blanks));
  return values;
}

}  // namespace meldor
