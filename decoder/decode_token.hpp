// Decoding one instruction of the token language, and its mnemonic text.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "decoder/instruction_table.hpp"
#include "decoder/operands.hpp"

namespace meldor {

// What an instruction is, before it is shown.
struct Instruction {
  Position start = 0;  // the token byte
  Position end = 0;    // one past the last byte read, at least start + 1
  std::uint8_t token = 0;
  const Form* form = nullptr;  // the text it is shown by
  // The operand values the markers of the form show, in order; an inline
  // text, which a marker of its own shows, is the bytes before its zero byte.
  std::array<std::uint16_t, 2> values{};
  std::span<const std::uint8_t> text;

  [[nodiscard]] Position length() const { return end - start; }
  // Whether the code of a routine ends with this instruction.
  [[nodiscard]] bool ends_routine() const { return form->ends_routine; }
};

// The instruction whose token byte is at `start`, which lies in the image.
// Operand bytes beyond the end of the image read as 0 and count.
Instruction decode_instruction(ImageView image, Position start);

// The room the mnemonic text of `instruction` needs to be written.
inline std::size_t text_room(const Instruction& instruction) {
  constexpr std::size_t longest_operand = 20;  // a decimal number
  return instruction.form->count * (Piece::capacity + longest_operand) +
         inline_text_room(instruction.text.size());
}

// Writes the mnemonic text of `instruction` at `at`, where there is
// text_room() of room; returns its end.
char* put_instruction_text(char* at, const Instruction& instruction);

// The text of the instruction at `pos`, with `pos` moved past it; the empty
// text beyond the end of the image (`pos` unchanged).
std::string decode_token(ImageView image, Position& pos);

}  // namespace meldor
