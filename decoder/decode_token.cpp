/*
 * Gets an instruction's text by writing its whole listing line into a scratch buffer and cutting
 * out the middle.
 */
#include "decoder/decode_token.hpp"

namespace meldor {

std::string instruction_text(const Instruction& instruction) {
  std::string line(line_room(instruction), '\0');
  const auto size =
      static_cast<std::size_t>(put_listing_line(line.data(), instruction) - line.data());
  // Cuts 18 frame characters in front and 2 behind, or 4 where a routine ends.
  return line.substr(line_frame.size(),
                     size - line_frame.size() - instruction.form->line_end_size());
}

std::string decode_token(ImageView image, Position& pos) {
  if (pos >= image.size()) {
    return {};
  }
  const Instruction instruction = decode_instruction(image, pos);
  // This can lie past the image's end, since missing operand bytes count; the next call then
  // returns empty text.
  pos = instruction.end;
  return instruction_text(instruction);
}

}  // namespace meldor
