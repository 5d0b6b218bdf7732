// The token decoder: one instruction of the token language at a time, with
// its text.
#pragma once

#include <string>

#include "decoder/decode_instruction.hpp"
#include "decoder/listing_line.hpp"
#include "decoder/operands.hpp"

namespace meldor {

// The text of the instruction at `pos`, with `pos` moved past it; the empty
// text beyond the end of the image (`pos` unchanged).
std::string decode_token(ImageView image, Position& pos);

// The text of `instruction`: its listing line without the frame and the
// line end.
std::string instruction_text(const Instruction& instruction);

}  // namespace meldor
