#include "decoder/decode_token.hpp"

namespace meldor {

std::string decode_token(ImageView image, Position& pos) {
  if (pos >= image.size()) {
    return {};
  }
  const Instruction instruction = decode_instruction(image, pos);
  std::string text(text_room(instruction), '\0');
  text.resize(
      static_cast<std::size_t>(put_instruction_text(text.data(), instruction) - text.data()));
  pos = instruction.end;
  return text;
}

}  // namespace meldor
