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
  // The first four bytes from the token byte on as one number, the token
  // byte highest; 0 beyond the end of the image: what the line's byte slots
  // show.
  std::uint32_t first_bytes = 0;
  const Form* form = nullptr;  // the text it is shown by
  // The values that the markers of the form show, by the place of their
  // operand; an inline text is kept apart, as its bytes before the zero
  // byte.
  std::array<std::uint16_t, 2> values{};
  std::span<const std::uint8_t> text;

  [[nodiscard]] Position length() const { return end - start; }
  // Byte `place` (0 to 3) of the first four.
  [[nodiscard]] std::uint8_t byte(std::size_t place) const {
    return static_cast<std::uint8_t>(first_bytes >> (24 - 8 * place));
  }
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

// The instruction whose token byte is at `start`, which lies in the image.
// Operand bytes beyond the end of the image read as 0 and count.
//
// The form comes from the first two bytes (a sub-code picks it where the
// token has them), and each value from the first four, read as one number,
// by the shift and mask of its operand; only an inline text is read further.
inline Instruction decode_instruction(ImageView image, Position start) {
  const std::uint32_t first_four = first_four_bytes(image, start);
  const auto token = static_cast<std::uint8_t>(first_four >> 24U);
  const decoding::TokenChoice choice = decoding::instruction_table.tokens[token];
  const Form& form =
      decoding::instruction_table.form_for(choice, static_cast<std::uint8_t>(first_four >> 16U));
  const auto value = [&form, first_four](std::size_t place) {
    const Operand& operand = form.operands[place];
    return static_cast<std::uint16_t>((first_four >> operand.shift) & operand.mask);
  };
  Position end = start + choice.length;
  std::span<const std::uint8_t> text;
  if (form.text_at != 0) {
    end = start + form.text_at;
    text = next_inline_text(image, end);
  }
  return {start, end, token, first_four, &form, {value(0), value(1)}, text};
}

}  // namespace meldor
