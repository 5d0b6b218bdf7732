// The listing: one line per instruction, with address and bytes in hex.
#pragma once

#include <string>
#include <string_view>

#include "decoder/decode_instruction.hpp"
#include "decoder/operands.hpp"
#include "platform/host.hpp"

namespace meldor {

// Told of each instruction as the listing writes its line, in order: its
// address, bytes (from the image), operand values and its row's meaning.
class InstructionObserver {
 public:
  virtual ~InstructionObserver() = default;
  // The image whose instructions follow, before the first of them.
  virtual void begin(ImageView /*image*/) {}
  virtual void observe(const Instruction& instruction) = 0;
};

// Writes the listing of the prefixed `image`, from position 4 to its end, to
// `listing`; after it, when the listing goes to the console and did not end
// with a separator line, one empty line to `screen`. Each instruction also
// goes to `observer`, when there is one.
void list_program(ImageView image, ListingOutput& listing, Screen& screen,
                  InstructionObserver* observer = nullptr);

}  // namespace meldor
