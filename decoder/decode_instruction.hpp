// Decoding one instruction: where it ends, the form of its text and the
// operand values that the text shows. Defined here, inline, because the
// listing's loop decodes one instruction for each line.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "decoder/compiled_table.hpp"
#include "decoder/operands.hpp"

namespace meldor {

struct Instruction {
  Position start = 0;  // the token byte
  Position end = 0;    // one past the last byte read, at least start + 1
  std::uint8_t token = 0;
  const Form* form = nullptr;  // the text it is shown by
  // The values that the markers of the form show, in order; an inline text
  // is kept apart, as its bytes before the zero byte.
  std::array<std::uint16_t, 2> values{};
  std::span<const std::uint8_t> text;

  [[nodiscard]] Position length() const { return end - start; }
  // What the instruction does, from its row.
  [[nodiscard]] const Meaning& meaning() const { return form->meaning; }
  // Whether the code of a routine ends with this instruction.
  [[nodiscard]] bool ends_routine() const { return form->meaning.ends_routine; }
  // Whether the instruction has an address operand (its row's target says
  // what the address is), and that address.
  [[nodiscard]] bool has_address() const { return form->address_value != Form::no_value; }
  [[nodiscard]] std::uint16_t address() const { return values[form->address_value]; }
  // Whether the operand names a cell, port or system variable (its row's
  // operand cell says which kind), and its number counted from 0.
  [[nodiscard]] bool has_operand_cell() const { return form->cell_value != Form::no_value; }
  [[nodiscard]] std::uint8_t operand_cell() const {
    return static_cast<std::uint8_t>(values[form->cell_value]);
  }
};

namespace decoding {

// Reads the operand fields of the instruction's form from `pos` on; returns
// the position after them.
inline Position read_operands(Instruction& instruction, ImageView image, Position pos) {
  std::size_t value = 0;
  for (const Field field : instruction.form->layout) {
    switch (field) {
      case Field::none: break;
      case Field::byte: instruction.values[value++] = next_byte(image, pos); break;
      case Field::word: instruction.values[value++] = next_word(image, pos); break;
      case Field::text: instruction.text = next_inline_text(image, pos); break;
      case Field::sub_code: break;  // read by decode_instruction
    }
  }
  return pos;
}

}  // namespace decoding

// The instruction whose token byte is at `start`, which lies in the image.
// Operand bytes beyond the end of the image read as 0 and count.
inline Instruction decode_instruction(ImageView image, Position start) {
  Instruction instruction;
  instruction.start = start;
  instruction.token = image[start];
  // The text of a token without a meaning shows the token value; that of a
  // sub-code without a meaning, the sub-code.
  instruction.values[0] = instruction.token;
  const decoding::TokenEntry& entry = decoding::instruction_table.tokens[instruction.token];
  instruction.form = &entry.form;
  Position pos = start + 1;
  if (entry.form.layout[0] == Field::sub_code) {
    const std::uint8_t sub_code = next_byte(image, pos);
    instruction.values[0] = sub_code;
    if (sub_code < entry.sub_code_count) {
      const Form& sub_code_form =
          decoding::instruction_table.sub_code_forms[entry.first_sub_code + sub_code];
      if (sub_code_form.count != 0) {  // empty for a sub-code without a meaning
        instruction.form = &sub_code_form;
      }
    }
  }
  instruction.end = decoding::read_operands(instruction, image, pos);
  return instruction;
}

}  // namespace meldor
