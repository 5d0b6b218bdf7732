#include "driver/listing.hpp"

#include "decoder/decode_token.hpp"
#include "driver/text_buffer.hpp"

namespace meldor {

namespace {

// Lines are gathered and written in pieces of about this size.
constexpr std::size_t batch_size = std::size_t{64} * 1024;

// The 18 characters in front of the mnemonic and two line ends.
constexpr std::size_t line_frame = 18 + 4;

// The 18 characters in front of the mnemonic: the address, ": ", and four
// byte slots of two characters and a blank each. A slot shows a byte of the
// instruction (00 beyond the end of the image), or blanks past its end; the
// last one shows ".." when the instruction is longer than four bytes.
char* put_address_and_bytes(char* at, ImageView image, const Instruction& instruction) {
  at = put_hex_byte(at, static_cast<std::uint8_t>(instruction.start >> 8U));
  at = put_hex_byte(at, static_cast<std::uint8_t>(instruction.start));
  at = put_text(at, ": ");
  const Position length = instruction.length();
  for (Position slot = 0; slot < 4; ++slot) {
    const Position offset = instruction.start + slot;
    if (slot == 3 && length > 4) {
      at = put_text(at, "..");
    } else if (slot < length) {
      at = put_hex_byte(at, offset < image.size() ? image[offset] : 0);
    } else {
      at = put_text(at, "  ");
    }
    *at++ = ' ';
  }
  return at;
}

}  // namespace

void list_program(ImageView image, ListingOutput& listing, Screen& screen) {
  TextBuffer batch(batch_size + 1024);
  bool separator = true;
  Position pos = 4;
  while (pos < image.size()) {
    const Instruction instruction = decode_instruction(image, pos);
    char* const line = batch.reserve(line_frame + text_room(instruction));
    char* const text = put_address_and_bytes(line, image, instruction);
    char* const text_end = put_instruction_text(text, instruction);
    separator = instruction.ends_routine();
    put_text(text_end, "\r\n\r\n");  // the second line end is the separator line
    batch.commit(static_cast<std::size_t>(text_end - line) + (separator ? 4 : 2));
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
