// Decoding one instruction of the token language into its mnemonic text.
#pragma once

#include <string>

#include "decoder/operands.hpp"

namespace meldor {

// Decodes the instruction at `pos` and appends its text to `out`. Returns
// false, leaving `pos` and `out` unchanged, when `pos` lies beyond the end of
// the image; otherwise `pos` has moved past every byte the instruction read
// (operand bytes beyond the end read as 0 and count).
bool append_decoded_token(TextBuffer& out, ImageView image, Position& pos);

// The text of the instruction at `pos`, or the empty text beyond the end of
// the image (`pos` unchanged).
std::string decode_token(ImageView image, Position& pos);

}  // namespace meldor
