#include "decoder/decode_token.hpp"

#include "decoder/instruction_table.hpp"
#include "decoder/tokens_0_39.hpp"
#include "decoder/tokens_40_255.hpp"

namespace meldor {

namespace {

struct InstructionTable {
  std::array<TokenEntry, 256> tokens{};
  std::array<CompiledSubCodes, 3> sub_codes{};
};

constexpr InstructionTable build_instruction_table() {
  InstructionTable table;
  std::uint8_t sub_code_tables = 0;
  for (const auto& half : {std::span<const TokenRow>(token_rows_0_to_39),
                           std::span<const TokenRow>(token_rows_40_to_255)}) {
    for (const TokenRow& row : half) {
      TokenEntry& entry = table.tokens.at(row.token);
      entry = TokenEntry{compile_text(row.text), 0, true};
      // Told by the template, not the pointer: the sanitizers make a pointer
      // comparison no constant expression.
      if (entry.text.steps[0].operand == Operand::sub_code) {
        entry.sub_codes = sub_code_tables;
        table.sub_codes.at(sub_code_tables++) = CompiledSubCodes(*row.sub_codes);
      }
    }
  }
  return table;
}

constexpr InstructionTable instruction_table = build_instruction_table();

void render(TextBuffer& out, const CompiledText& text, const CompiledSubCodes& sub_codes,
            ImageView image, Position& pos) {
  for (std::size_t i = 0; i < text.count; ++i) {
    const CompiledText::Step& step = text.steps[i];
    step.piece.append_to(out);
    switch (step.operand) {
      case Operand::none: break;
      case Operand::address: append_address_text(out, image, pos); break;
      case Operand::address_or_off: {
        const std::size_t mark = out.size();
        if (append_address_text(out, image, pos) == 0) {
          out.truncate(mark);
          out += "OFF";
        }
        break;
      }
      case Operand::index: append_decimal_text(out, next_byte(image, pos) + 1); break;
      case Operand::immediate: append_decimal_text(out, next_byte(image, pos)); break;
      case Operand::word_constant: append_word_constant_text(out, image, pos); break;
      case Operand::system_variable: append_system_variable_name(out, next_byte(image, pos)); break;
      case Operand::on_off: out += next_byte(image, pos) != 0 ? "ON" : "OFF"; break;
      case Operand::inline_text: append_inline_text(out, image, pos); break;
      case Operand::sub_code: {
        const std::uint8_t sub_code = next_byte(image, pos);
        const std::uint8_t row = sub_codes.row_of[sub_code];
        if (row != CompiledSubCodes::no_row) {
          render(out, sub_codes.rows[row], sub_codes, image, pos);
        } else {
          out += sub_codes.fallback;
          out += ' ';
          append_decimal_text(out, sub_code);
        }
        break;
      }
    }
  }
}

}  // namespace

bool append_decoded_token(TextBuffer& out, ImageView image, Position& pos) {
  if (pos >= image.size()) {
    return false;
  }
  const std::uint8_t token = image[pos++];
  const TokenEntry& entry = instruction_table.tokens[token];
  if (!entry.known) {
    out += "UNKNOWN TOKEN ";
    append_decimal_text(out, token);
  } else {
    render(out, entry.text, instruction_table.sub_codes[entry.sub_codes], image, pos);
  }
  return true;
}

std::string decode_token(ImageView image, Position& pos) {
  TextBuffer out;
  append_decoded_token(out, image, pos);
  return out.str();
}

}  // namespace meldor
