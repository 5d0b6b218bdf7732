// Reading operands from the program image and turning them into text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "decoder/text_buffer.hpp"

namespace meldor {

// The prefixed program image, read-only.
using ImageView = std::span<const std::uint8_t>;

// Offset of the next byte to read. Wide enough that it never wraps around,
// whatever the size of the image.
using Position = std::size_t;

// The byte at `pos`, or 0 beyond the end of the image; `pos` moves on by one
// in both cases.
std::uint8_t next_byte(ImageView image, Position& pos);

// Appends `value` in decimal: a minus sign when negative, no blank, no plus.
void append_decimal_text(TextBuffer& out, std::int64_t value);
std::string decimal_text(std::int64_t value);

// Reads two bytes (high byte first) and appends them as four lower-case hex
// digits, "0000" to "ffff". Returns the address read.
unsigned append_address_text(TextBuffer& out, ImageView image, Position& pos);
std::string address_text(ImageView image, Position& pos);

// Reads two bytes (high byte first) as a signed 16-bit number and appends it
// in decimal.
void append_word_constant_text(TextBuffer& out, ImageView image, Position& pos);
std::string word_constant_text(ImageView image, Position& pos);

// Name of the system variable `value`: a table name for 0 to 24, otherwise
// INTERNALVAR and the value.
void append_system_variable_name(TextBuffer& out, std::uint8_t value);
std::string system_variable_name(std::uint8_t value);

// Reads the bytes up to and including the first zero byte and appends them as
// a comma-separated list of quoted runs (bytes 32 to 255 as they are) and
// decimal codes (bytes 0 to 31). Always ends with the item 0.
void append_inline_text(TextBuffer& out, ImageView image, Position& pos);
std::string inline_text(ImageView image, Position& pos);

}  // namespace meldor
