#include "driver/listing.hpp"

#include <array>
#include <cstring>
#include <string_view>

#include "decoder/decode_token.hpp"
#include "driver/text_buffer.hpp"

namespace meldor {

namespace {

// Lines are gathered and written in pieces of about this size. The buffer
// has room for one more line behind it (a longer inline text makes it
// grow), and stays below the size from which the C library maps memory of
// its own for it.
constexpr std::size_t batch_size = std::size_t{64} * 1024;
constexpr std::size_t line_room = 1024;

// The 18 characters in front of the mnemonic and two line ends.
constexpr std::size_t line_frame = 18 + 4;

// The 18 characters in front of the mnemonic: the address, ": ", and four
// byte slots of two characters and a blank each. A slot shows a byte of the
// instruction (00 beyond the end of the image), or blanks past its end; the
// last one shows ".." when the instruction is longer than four bytes.
//
// Written by fixed-size stores, without a branch per slot: all four slots
// get a byte, then blanks cover those past the instruction's end. The
// blanks may run up to 12 characters past the 18, into the room of the
// text, which is written over them.
char* put_address_and_bytes(char* at, ImageView image, const Instruction& instruction) {
  at = put_address(at, static_cast<std::uint16_t>(instruction.start));
  constexpr std::string_view blanks = ":               ";  // 16 characters
  std::memcpy(at, blanks.data(), blanks.size());
  char* const slots = at + 2;
  std::array<std::uint8_t, 4> bytes{};
  const Position start = instruction.start;
  if (image.size() - start >= 4) {
    std::memcpy(bytes.data(), &image[start], 4);
  } else {
    std::memcpy(bytes.data(), &image[start], image.size() - start);
  }
  for (std::size_t slot = 0; slot < 4; ++slot) {
    put_hex_byte(slots + 3 * slot, bytes[slot]);
  }
  const Position length = instruction.length();
  if (length < 4) {
    std::memcpy(slots + 3 * length, blanks.data() + 1, 12);
  } else if (length > 4) {
    put_text(slots + 9, "..");
  }
  return slots + 12;
}

}  // namespace

void list_program(ImageView image, ListingOutput& listing, Screen& screen,
                  InstructionObserver* observer) {
  TextBuffer batch(batch_size + line_room);
  if (observer != nullptr) {
    observer->begin(image);
  }
  const Position end = image.size();
  Position pos = 4;
  // The listing ends with a separator line when its last instruction ends a
  // routine; an empty listing counts as one that does.
  bool ended_routine = true;
  while (pos < end) {
    const Instruction instruction = decode_instruction(image, pos);
    char* const line = batch.reserve(line_frame + text_room(instruction));
    char* const text_end =
        put_instruction_text(put_address_and_bytes(line, image, instruction), instruction);
    put_text(text_end, "\r\n\r\n");  // the second line end is the separator line
    ended_routine = instruction.ends_routine();
    batch.commit(static_cast<std::size_t>(text_end - line) + (ended_routine ? 4 : 2));
    if (observer != nullptr) {
      observer->observe(instruction);
    }
    pos = instruction.end;
    if (batch.size() >= batch_size) {
      listing.write(batch.view());
      batch.clear();
    }
  }
  listing.write(batch.view());
  if (listing.is_console() && !ended_routine) {
    screen.print("\n");
  }
}

}  // namespace meldor
