#include "decoder/decode_token.hpp"

#include <algorithm>

#include "decoder/instruction_table.hpp"

namespace meldor {

namespace {

// Fills the table from the rows of both halves; values without a row keep an
// empty text.
std::array<TokenEntry, 256> build_instruction_table() {
  std::array<TokenEntry, 256> table{};
  for (const auto half : {token_rows_0_to_39(), token_rows_40_to_255()}) {
    for (const TokenRow& row : half) {
      table[row.token] = TokenEntry{row.text, row.sub_codes};
    }
  }
  return table;
}

void render_template(std::string& out, std::string_view text, const SubCodeTable* sub_codes,
                     ImageView image, Position& pos) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 'a':
        append_address_text(out, image, pos);
        break;
      case 'A': {
        const std::size_t mark = out.size();
        if (append_address_text(out, image, pos) == 0) {
          out.resize(mark);
          out += "OFF";
        }
        break;
      }
      case 'i':
        append_decimal_text(out, next_byte(image, pos) + 1);
        break;
      case 'n':
        append_decimal_text(out, next_byte(image, pos));
        break;
      case 'w':
        append_word_constant_text(out, image, pos);
        break;
      case 'v':
        append_system_variable_name(out, next_byte(image, pos));
        break;
      case 'o':
        out += next_byte(image, pos) != 0 ? "ON" : "OFF";
        break;
      case 't':
        append_inline_text(out, image, pos);
        break;
      case 's': {
        const std::uint8_t sub_code = next_byte(image, pos);
        const auto& rows = sub_codes->rows;
        const auto row = std::find_if(rows.begin(), rows.end(), [sub_code](const SubCodeRow& r) {
          return r.sub_code == sub_code;
        });
        if (row != rows.end()) {
          render_template(out, row->text, nullptr, image, pos);
        } else {
          out += sub_codes->fallback;
          out += ' ';
          append_decimal_text(out, sub_code);
        }
        break;
      }
      default:
        out += '%';
        out += text[i];
        break;
    }
  }
}

}  // namespace

const std::array<TokenEntry, 256>& instruction_table() {
  static const std::array<TokenEntry, 256> table = build_instruction_table();
  return table;
}

bool append_decoded_token(std::string& out, ImageView image, Position& pos) {
  if (pos >= image.size()) {
    return false;
  }
  const std::uint8_t token = image[pos++];
  const TokenEntry& entry = instruction_table()[token];
  if (entry.text.empty()) {
    out += "UNKNOWN TOKEN ";
    append_decimal_text(out, token);
  } else {
    render_template(out, entry.text, entry.sub_codes, image, pos);
  }
  return true;
}

std::string decode_token(ImageView image, Position& pos) {
  std::string out;
  append_decoded_token(out, image, pos);
  return out;
}

}  // namespace meldor
