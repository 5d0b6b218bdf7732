#include "driver/listing.hpp"

#include <cstring>

#include "decoder/decode_token.hpp"

namespace meldor {

namespace {

// Lines are gathered and written in pieces of about this size.
constexpr std::size_t batch_size = std::size_t{64} * 1024;

bool ends_a_routine(std::string_view mnemonic) {
  return mnemonic == "END" || mnemonic == "RETURN" || mnemonic == "RETURN INTERRUPT";
}

// Appends the 18 characters in front of the mnemonic: the address, ": ",
// and four byte slots of two characters and a blank each.
void append_address_and_bytes(TextBuffer& out, ImageView image, const Instruction& instruction) {
  char* const at = out.extend(18);
  put_hex_byte(at, static_cast<std::uint8_t>(instruction.start >> 8U));
  put_hex_byte(at + 2, static_cast<std::uint8_t>(instruction.start));
  std::memcpy(at + 4, ":             ", 14);
  const Position length = instruction.length();
  const Position shown = length > 4 ? 3 : length;
  for (Position slot = 0; slot < shown; ++slot) {
    const Position offset = instruction.start + slot;
    put_hex_byte(at + 6 + 3 * slot, offset < image.size() ? image[offset] : 0);
  }
  if (length > 4) {
    std::memcpy(at + 15, "..", 2);
  }
}

}  // namespace

void list_program(ImageView image, ListingOutput& listing, Screen& screen) {
  TextBuffer batch(batch_size + 1024);
  bool separator = true;
  Position pos = 4;
  while (pos < image.size()) {
    const Instruction instruction = decode_instruction(image, pos);
    append_address_and_bytes(batch, image, instruction);
    const std::size_t text_start = batch.size();
    append_instruction_text(batch, instruction);
    separator = ends_a_routine(batch.view().substr(text_start));
    batch += separator ? "\r\n\r\n" : "\r\n";
    pos = instruction.end;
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
