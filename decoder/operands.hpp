// Reading operands from the program image, and the pieces of text they
// become.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "decoder/form.hpp"

namespace meldor {

// The program image (four zero bytes, then the program), read-only.
using ImageView = std::span<const std::uint8_t>;

// Offset of the next byte to read. Wide enough that it never wraps around,
// whatever the size of the image.
using Position = std::size_t;

// The four bytes from `start` on, which lies in the image, as one number,
// the first byte highest; 0 beyond the end of the image.
inline std::uint32_t first_four_bytes(ImageView image, Position start) {
  std::uint32_t bytes = 0;
  const std::size_t left = image.size() - start;
  if (left >= 4) {
    std::memcpy(&bytes, &image[start], 4);
  } else {
    std::memcpy(&bytes, &image[start], left);
  }
  if constexpr (std::endian::native == std::endian::little) {
    bytes = __builtin_bswap32(bytes);
  }
  return bytes;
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

// The two decimal digits of 0 to 99, one pair after another.
constexpr std::array<char, 200> make_decimal_pairs() {
  std::array<char, 200> pairs{};
  for (std::size_t value = 0; value < 100; ++value) {
    pairs.at(2 * value) = static_cast<char>('0' + value / 10);
    pairs.at(2 * value + 1) = static_cast<char>('0' + value % 10);
  }
  return pairs;
}
inline constexpr std::array<char, 200> decimal_pairs = make_decimal_pairs();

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

// An address, as put_address writes it, at the end of `out`.
inline void append_address(std::string& out, std::uint16_t address) {
  std::array<char, 4> digits{};
  put_address(digits.data(), address);
  out.append(digits.data(), digits.size());
}

// `value`, as put_decimal writes it, at the end of `out`.
inline void append_decimal(std::string& out, std::int64_t value) {
  std::array<char, 20> digits{};
  out.append(digits.data(), put_decimal(digits.data(), value));
}

namespace text_words {

// Characters held in a 64-bit number as memcpy stores them: character k at
// byte k of the memory.
constexpr std::uint64_t at_place(std::uint64_t characters, unsigned place, unsigned width) {
  if constexpr (std::endian::native == std::endian::big) {
    return characters << (8 * (8 - width - place));
  } else {
    return characters << (8 * place);
  }
}
// The characters without the first `count`.
constexpr std::uint64_t without_first(std::uint64_t characters, unsigned count) {
  if constexpr (std::endian::native == std::endian::big) {
    return characters << (8 * count);
  } else {
    return characters >> (8 * count);
  }
}
inline std::uint64_t pair_at(const char* pair, unsigned place) {
  std::uint16_t two = 0;
  std::memcpy(&two, pair, 2);
  return at_place(two, place, 2);
}

}  // namespace text_words

// A word constant, stored in two's complement, in decimal; at most 6
// characters, written as eight.
inline char* put_word_constant(char* at, std::uint16_t stored) {
  using namespace text_words;
  const auto value = static_cast<std::int16_t>(stored);
  const bool negative = value < 0;
  const unsigned magnitude =
      negative ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  // Five digits, up to 32768; then those in front of the first that counts
  // are dropped.
  const std::size_t hundreds = magnitude / 100;
  const std::uint64_t digits = at_place('0' + hundreds / 100, 0, 1) |
                               pair_at(&decimal_pairs[2 * (hundreds % 100)], 1) |
                               pair_at(&decimal_pairs[2 * std::size_t{magnitude % 100}], 3);
  const unsigned count =
      1U + static_cast<unsigned>(magnitude >= 10) + static_cast<unsigned>(magnitude >= 100) +
      static_cast<unsigned>(magnitude >= 1000) + static_cast<unsigned>(magnitude >= 10000);
  *at = '-';
  at += negative ? 1 : 0;
  const std::uint64_t shown = without_first(digits, 5 - count);
  std::memcpy(at, &shown, 8);
  return at + count;
}

// The named system variables, by value.
inline constexpr std::array<std::string_view, 25> system_variable_names = {
    /*  0 */ "YEAR",
    /*  1 */ "MONTH",
    /*  2 */ "DAY",
    /*  3 */ "DOW",
    /*  4 */ "HOUR",
    /*  5 */ "MINUTE",
    /*  6 */ "SECOND",
    /*  7 */ "TIMER",
    /*  8 */ "TICKS",
    /*  9 */ "FREQ1",
    /* 10 */ "FREQ2",
    /* 11 */ "FILEFREE",
    /* 12 */ "LOF",
    /* 13 */ "DBNZCTR",
    /* 14 */ "ERR",
    /* 15 */ "FILEPOS",
    /* 16 */ "PCADR",
    /* 17 */ "ERRADR",
    /* 18 */ "CSTKPTR",
    /* 19 */ "GSTKPTR",
    /* 20 */ "FREERAM1",
    /* 21 */ "FREERAM2",
    /* 22 */ "FREERAM3",
    /* 23 */ "FREERAM4",
    /* 24 */ "FREERAM5",
};

// The texts that a byte operand can show, as forms::byte_texts_of() finds
// them: the empty text, the numbers 0 to 256, the system variables'
// names, OFF and ON.
using ByteText = FixedText<15>;

constexpr ByteText decimal_byte_text(unsigned value) {
  ByteText text;
  std::array<char, 3> digits{};
  std::size_t count = 0;
  do {
    digits.at(count++) = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) {
    text.append(std::string_view(&digits.at(--count), 1));
  }
  return text;
}

constexpr std::array<ByteText, forms::byte_text_count> make_byte_texts() {
  std::array<ByteText, forms::byte_text_count> texts{};
  for (unsigned value = 0; value <= 256; ++value) {
    texts.at(forms::first_number + value) = decimal_byte_text(value);
  }
  for (unsigned value = 0; value < 256; ++value) {
    ByteText& name = texts.at(forms::first_system_variable + value);
    if (value < system_variable_names.size()) {
      name.append(system_variable_names.at(value));
    } else {
      name.append("INTERNALVAR");
      name.append(decimal_byte_text(value).view());
    }
  }
  texts.at(forms::first_switch).append("OFF");
  texts.at(forms::first_switch + 1).append("ON");
  return texts;
}

// Each entry is 16 bytes long and written by one copy of them all.
static_assert(sizeof(ByteText) == 16);
alignas(16) inline constexpr std::array<ByteText, forms::byte_text_count> byte_texts =
    make_byte_texts();

// The byte text `entry`, written as 16 characters.
inline char* put_byte_text(char* at, std::size_t entry) {
  const ByteText& text = byte_texts[entry];
  std::memcpy(at, &text, sizeof text);
  return at + text.size;
}

// The name of the system variable `value`: a table name for 0 to 24,
// otherwise INTERNALVAR and the value; at most 14 characters, written as
// 16.
inline char* put_system_variable_name(char* at, std::uint8_t value) {
  return put_byte_text(at, forms::first_system_variable + std::size_t{value});
}

// An inline text, given by its bytes before the zero byte, as a
// comma-separated list of quoted runs (bytes 32 to 255 as they are) and
// decimal codes (bytes 1 to 31), ending with the item 0 for the zero byte.
char* put_inline_text(char* at, std::span<const std::uint8_t> bytes);

// The most characters put_inline_text writes for `size` bytes: a byte takes
// at most four (a comma, a quote, itself and a quote), the zero byte two.
constexpr std::size_t inline_text_room(std::size_t size) { return 4 * size + 2; }

}  // namespace meldor
