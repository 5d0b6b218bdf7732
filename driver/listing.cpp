#include "driver/listing.hpp"

#include "decoder/decode_token.hpp"

namespace meldor {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void append_hex_byte(std::string& out, unsigned value) {
  out += hex_digits[(value >> 4) & 15U];
  out += hex_digits[value & 15U];
}

bool ends_a_routine(std::string_view mnemonic) {
  return mnemonic == "END" || mnemonic == "RETURN" || mnemonic == "RETURN INTERRUPT";
}

}  // namespace

void append_listing_line(std::string& out, ImageView image, Position start, Position end,
                         std::string_view mnemonic) {
  append_hex_byte(out, static_cast<unsigned>(start >> 8));
  append_hex_byte(out, static_cast<unsigned>(start));
  out += ": ";
  const Position length = end - start;
  for (Position slot = 0; slot < 4; ++slot) {
    if (slot == 3 && length > 4) {
      out += "..";
    } else if (slot < length) {
      const Position at = start + slot;
      append_hex_byte(out, at < image.size() ? image[at] : 0U);
    } else {
      out += "  ";
    }
    out += ' ';
  }
  out += mnemonic;
  out += "\r\n";
}

void list_program(ImageView image, ListingOutput& listing, Screen& screen) {
  std::string line;
  std::string mnemonic;
  bool separator = true;
  Position pos = 4;
  for (;;) {
    const Position start = pos;
    mnemonic.clear();
    if (!append_decoded_token(mnemonic, image, pos)) {
      break;
    }
    line.clear();
    append_listing_line(line, image, start, pos, mnemonic);
    separator = ends_a_routine(mnemonic);
    if (separator) {
      line += "\r\n";
    }
    listing.write(line);
  }
  if (listing.is_console() && !separator) {
    screen.print("\n");
  }
}

}  // namespace meldor
