#include "driver/listing.hpp"

#include <array>
#include <cstring>

#include "decoder/decode_token.hpp"

namespace meldor {

namespace {

constexpr std::size_t prefix_size = 18;  // "aaaa: " and four slots of three
constexpr std::size_t batch_size = std::size_t{32} * 1024;

// The two lower-case hex digits of every byte value.
constexpr std::array<char, 512> make_hex_pairs() {
  constexpr char digits[] = "0123456789abcdef";
  std::array<char, 512> pairs{};
  for (std::size_t value = 0; value < 256; ++value) {
    pairs.at(2 * value) = digits[value >> 4];
    pairs.at(2 * value + 1) = digits[value & 15];
  }
  return pairs;
}
constexpr std::array<char, 512> hex_pairs = make_hex_pairs();

void put_hex_byte(char* at, std::size_t value) {
  std::memcpy(at, &hex_pairs[2 * (value & 0xFFU)], 2);
}

bool ends_a_routine(std::string_view mnemonic) {
  return mnemonic == "END" || mnemonic == "RETURN" || mnemonic == "RETURN INTERRUPT";
}

// Fills the 18 characters in front of the mnemonic.
void put_prefix(char* at, ImageView image, Position start, Position end) {
  put_hex_byte(at, start >> 8);
  put_hex_byte(at + 2, start);
  std::memcpy(at + 4, ":             ", prefix_size - 4);
  const Position length = end - start;
  const Position shown = length > 4 ? 3 : length;
  for (Position slot = 0; slot < shown; ++slot) {
    const Position offset = start + slot;
    put_hex_byte(at + 6 + 3 * slot, offset < image.size() ? image[offset] : 0U);
  }
  if (length > 4) {
    at[15] = '.';
    at[16] = '.';
  }
}

// What follows the address in the line of a token that takes no operand
// byte: its whole line but the address is known in advance.
struct OneByteLine {
  static constexpr std::size_t capacity = 48;
  bool known = false;
  bool ends_routine = false;
  std::array<char, capacity> tail{};  // padded, copied whole
  std::size_t size = 0;
};

const std::array<OneByteLine, 256>& one_byte_lines() {
  static const std::array<OneByteLine, 256> lines = [] {
    std::array<OneByteLine, 256> made{};
    TextBuffer line(128);
    for (std::size_t token = 0; token < 256; ++token) {
      const std::array<std::uint8_t, 1> image = {static_cast<std::uint8_t>(token)};
      Position pos = 0;
      line.clear();
      line.extend(prefix_size);
      append_decoded_token(line, image, pos);
      put_prefix(line.data(), image, 0, pos);
      const bool ends = ends_a_routine(line.view().substr(prefix_size));
      line += ends ? "\r\n\r\n" : "\r\n";
      const std::string_view tail = line.view().substr(4);
      OneByteLine& entry = made.at(token);
      if (pos == 1 && tail.size() <= OneByteLine::capacity) {
        entry.known = true;
        entry.ends_routine = ends;
        entry.size = tail.size();
        std::memcpy(entry.tail.data(), tail.data(), tail.size());
      }
    }
    return made;
  }();
  return lines;
}

}  // namespace

void list_program(ImageView image, ListingOutput& listing, Screen& screen) {
  const std::array<OneByteLine, 256>& one_byte = one_byte_lines();
  // Lines are built in place in one batch. A token without operands takes
  // its known line; any other instruction gets room for the prefix, its
  // mnemonic decoded behind it, then the prefix filled in.
  TextBuffer batch(batch_size + 1024);
  bool separator = true;
  Position pos = 4;
  while (pos < image.size()) {
    const Position start = pos;
    const OneByteLine& known = one_byte[image[pos]];
    if (known.known) {
      char* at = batch.reserve(4 + OneByteLine::capacity);
      put_hex_byte(at, start >> 8);
      put_hex_byte(at + 2, start);
      std::memcpy(at + 4, known.tail.data(), OneByteLine::capacity);
      batch.commit(4 + known.size);
      separator = known.ends_routine;
      ++pos;
    } else {
      const std::size_t line = batch.size();
      batch.extend(prefix_size);
      append_decoded_token(batch, image, pos);
      put_prefix(batch.data() + line, image, start, pos);
      separator = ends_a_routine(batch.view().substr(line + prefix_size));
      batch += separator ? "\r\n\r\n" : "\r\n";
    }
    if (batch.size() >= batch_size) {
      listing.write(batch.view());
      batch.clear();
    }
  }
  listing.write(batch.view());
  if (listing.is_console() && !separator) {
    screen.print("\n");
  }
}

}  // namespace meldor
