// Reading operands from the program image, and the pieces of text they
// become.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "decoder/text_buffer.hpp"

namespace meldor {

// The prefixed program image, read-only.
using ImageView = std::span<const std::uint8_t>;

// Offset of the next byte to read. Wide enough that it never wraps around,
// whatever the size of the image.
using Position = std::size_t;

// The byte at `pos`, or 0 beyond the end of the image; `pos` moves on by one
// in both cases.
inline std::uint8_t next_byte(ImageView image, Position& pos) {
  const std::uint8_t value = pos < image.size() ? image[pos] : 0;
  ++pos;
  return value;
}

// Two bytes read with next_byte, high byte first.
inline std::uint16_t next_word(ImageView image, Position& pos) {
  const unsigned high = next_byte(image, pos);
  const unsigned low = next_byte(image, pos);
  return static_cast<std::uint16_t>(high << 8U | low);
}

// Reads an inline text: the bytes up to and including the first zero byte,
// which beyond the end of the image is the first byte there. Returns the
// bytes before the zero byte.
std::span<const std::uint8_t> next_inline_text(ImageView image, Position& pos);

// Appends `value` in decimal: a minus sign when negative, no blank, no plus.
void append_decimal(TextBuffer& out, std::int64_t value);

// The two lower-case hex digits of every byte value, one pair after another.
constexpr std::array<char, 512> make_hex_pairs() {
  constexpr char digits[] = "0123456789abcdef";
  std::array<char, 512> pairs{};
  for (std::size_t value = 0; value < 256; ++value) {
    pairs.at(2 * value) = digits[value >> 4];
    pairs.at(2 * value + 1) = digits[value & 15];
  }
  return pairs;
}
inline constexpr std::array<char, 512> hex_pairs = make_hex_pairs();

// Writes the two hex digits of `value` at `at`.
inline void put_hex_byte(char* at, std::uint8_t value) {
  std::memcpy(at, &hex_pairs[2 * std::size_t{value}], 2);
}

// Appends an address as four lower-case hex digits, "0000" to "ffff".
void append_address(TextBuffer& out, std::uint16_t address);

// Appends a word constant, stored in two's complement, in decimal.
void append_word_constant(TextBuffer& out, std::uint16_t stored);

// Appends the name of the system variable `value`: a table name for 0 to 24,
// otherwise INTERNALVAR and the value.
void append_system_variable_name(TextBuffer& out, std::uint8_t value);

// Appends an inline text, given by its bytes before the zero byte, as a
// comma-separated list of quoted runs (bytes 32 to 255 as they are) and
// decimal codes (bytes 1 to 31), ending with the item 0 for the zero byte.
void append_inline_text(TextBuffer& out, std::span<const std::uint8_t> bytes);

}  // namespace meldor
