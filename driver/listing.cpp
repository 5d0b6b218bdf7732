#include "driver/listing.hpp"

#include "decoder/decode_instruction.hpp"
#include "decoder/listing_line.hpp"
#include "driver/text_buffer.hpp"

namespace meldor {

namespace {

// Lines are gathered and written in pieces of about this size. The buffer
// has room for one more line behind it (a longer inline text makes it
// grow), and stays below the size from which the C library maps memory of
// its own for it.
constexpr std::size_t batch_size = std::size_t{64} * 1024;
constexpr std::size_t line_room_first = 1024;

}  // namespace

void list_program(ImageView image, ListingOutput& listing, Screen& screen,
                  InstructionObserver* observer) {
  TextBuffer batch(batch_size + line_room_first);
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
    char* const line = batch.reserve(line_room(instruction));
    batch.commit(static_cast<std::size_t>(put_listing_line(line, instruction) - line));
    ended_routine = instruction.ends_routine();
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
  if (!ended_routine && listing.is_console()) {
    screen.print("\n");
  }
}

}  // namespace meldor
