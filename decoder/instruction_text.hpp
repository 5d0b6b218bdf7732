// Writing the mnemonic text of a decoded instruction. Defined here, inline,
// because the listing's loop writes one text for each line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/decode_instruction.hpp"
#include "decoder/form.hpp"
#include "decoder/operands.hpp"

namespace meldor {

// The room that the text of `instruction` needs.
inline std::size_t text_room(const Instruction& instruction) {
  constexpr std::size_t longest_operand = 20;  // a decimal number
  return instruction.form->count * (Piece::capacity + longest_operand) +
         inline_text_room(instruction.text.size());
}

// Writes the text of `instruction` at `at`, where there is text_room() of
// room; returns its end.
inline char* put_instruction_text(char* at, const Instruction& instruction) {
  const Form& form = *instruction.form;
  std::size_t value = 0;
  for (std::size_t i = 0; i < form.count; ++i) {
    const Form::Step& step = form.steps[i];
    at = step.piece.put(at);
    switch (step.marker) {
      case Marker::none: break;
      case Marker::index: at = put_decimal(at, instruction.values[value++] + 1); break;
      case Marker::number: at = put_decimal(at, instruction.values[value++]); break;
      case Marker::system_variable:
        at = put_system_variable_name(at, static_cast<std::uint8_t>(instruction.values[value++]));
        break;
      case Marker::on_off:
        at = put_text(at, instruction.values[value++] != 0 ? "ON" : "OFF");
        break;
      case Marker::address: at = put_address(at, instruction.values[value++]); break;
      case Marker::address_or_off: {
        const std::uint16_t address = instruction.values[value++];
        at = address == 0 ? put_text(at, "OFF") : put_address(at, address);
        break;
      }
      case Marker::word_constant: at = put_word_constant(at, instruction.values[value++]); break;
      case Marker::inline_text: at = put_inline_text(at, instruction.text); break;
    }
  }
  return at;
}

}  // namespace meldor
