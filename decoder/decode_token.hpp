// Decoding one instruction of the token language, and its mnemonic text.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "decoder/instruction_table.hpp"
#include "decoder/operands.hpp"
#include "decoder/tokens_40_255.hpp"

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

// The instruction table indexed by token value, compiled from the rows
// (decode_token.cpp, which checks them); decoding and writing a text are
// defined here so that the listing's loop has them inline.
namespace decoding {

struct TokenEntry {
  Form form;
  bool known = false;
  std::uint8_t first_sub_code = 0;  // its row in sub_code_forms, for sub-code 1
  std::uint8_t sub_code_count = 0;
};

struct InstructionTable {
  std::array<TokenEntry, 256> tokens{};
  std::array<Form, instruction_rows::sub_codes.size()> sub_code_forms{};
  // By token value: how many bytes from the token byte on decide the whole
  // text of its instruction when it has no inline text (it is then that
  // long); 0 for a token whose instruction always has one.
  std::array<std::uint8_t, 256> deciding_bytes{};
};

extern const InstructionTable instruction_table;

// A value without a row shows itself.
inline constexpr Form unknown_token = compile_form("UNKNOWN TOKEN %n", {Field::byte});

// Reads the fields of the instruction's form into it.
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
  Position pos = start + 1;
  const decoding::TokenEntry& entry = decoding::instruction_table.tokens[instruction.token];
  if (!entry.known) {
    instruction.form = &decoding::unknown_token;
    instruction.values[0] = instruction.token;
    instruction.end = pos;
    return instruction;
  }
  instruction.form = &entry.form;
  if (entry.form.layout[0] == Field::sub_code) {
    const std::uint8_t sub_code = next_byte(image, pos);
    if (sub_code == 0 || sub_code > entry.sub_code_count) {
      instruction.values[0] = sub_code;  // shown by the token's own text
      instruction.end = pos;
      return instruction;
    }
    instruction.form =
        &decoding::instruction_table.sub_code_forms[entry.first_sub_code + sub_code - 1U];
  }
  instruction.end = decoding::read_operands(instruction, image, pos);
  return instruction;
}

// The room the mnemonic text of `instruction` needs to be written.
inline std::size_t text_room(const Instruction& instruction) {
  constexpr std::size_t longest_operand = 20;  // a decimal number
  return instruction.form->count * (Piece::capacity + longest_operand) +
         inline_text_room(instruction.text.size());
}

// Writes the mnemonic text of `instruction` at `at`, where there is
// text_room() of room; returns its end.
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

// The text of the instruction at `pos`, with `pos` moved past it; the empty
// text beyond the end of the image (`pos` unchanged).
std::string decode_token(ImageView image, Position& pos);

}  // namespace meldor
