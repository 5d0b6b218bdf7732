// Reading operands from the program image, and the pieces of text they
// become.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace meldor {

// The program image (four zero bytes, then the program), read-only.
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

// Reads an inline text: the bytes up to and including the first zero byte.
// When the image ends before one, the byte just past its end reads as the
// zero byte. Returns the bytes before the zero byte.
std::span<const std::uint8_t> next_inline_text(ImageView image, Position& pos);

// The put_ operations write a text at `at`, where there is room enough, and
// return the end of what they wrote.

// `text` as it is, by one copy (of a size the compiler knows when `text` is
// a literal).
inline char* put_text(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// `value` in decimal: a minus sign when negative, no blank, no plus. At most
// 20 characters.
char* put_decimal(char* at, std::int64_t value);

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

// The two hex digits of `value`.
inline char* put_hex_byte(char* at, std::uint8_t value) {
  std::memcpy(at, &hex_pairs[2 * std::size_t{value}], 2);
  return at + 2;
}

// An address as four lower-case hex digits, "0000" to "ffff".
inline char* put_address(char* at, std::uint16_t address) {
  at = put_hex_byte(at, static_cast<std::uint8_t>(address >> 8U));
  return put_hex_byte(at, static_cast<std::uint8_t>(address & 0xFFU));
}

// A word constant, stored in two's complement, in decimal; at most 6
// characters.
char* put_word_constant(char* at, std::uint16_t stored);

// The name of the system variable `value`: a table name for 0 to 24,
// otherwise INTERNALVAR and the value; at most 14 characters.
char* put_system_variable_name(char* at, std::uint8_t value);

// An inline text, given by its bytes before the zero byte, as a
// comma-separated list of quoted runs (bytes 32 to 255 as they are) and
// decimal codes (bytes 1 to 31), ending with the item 0 for the zero byte.
char* put_inline_text(char* at, std::span<const std::uint8_t> bytes);

// The most characters put_inline_text writes for `size` bytes: a byte takes
// at most four (a comma, a quote, itself and a quote), the zero byte two.
constexpr std::size_t inline_text_room(std::size_t size) { return 4 * size + 2; }

}  // namespace meldor
