// The instruction table by token value, as the decoder reads it. It is made
// of the rows of instruction_table.hpp when the program is compiled, and
// checked then (compiled_table.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string_view>

#include "decoder/form.hpp"
#include "decoder/instruction_table.hpp"

namespace meldor::decoding {

// The rows of all sub-code tables.
constexpr std::size_t sub_code_rows() {
  return std::accumulate(
      instruction_rows::token_rows.begin(), instruction_rows::token_rows.end(), std::size_t{0},
      [](std::size_t rows, const TokenRow& row) { return rows + row.sub_codes.size(); });
}

// One form for each row with a meaning, token or sub-code, and one that
// every token value without a meaning shares.
constexpr std::size_t form_count() {
  std::size_t count = 1;
  for (const TokenRow& row : instruction_rows::token_rows) {
    count += row.assigned ? 1 : 0;
    count += static_cast<std::size_t>(
        std::count_if(row.sub_codes.begin(), row.sub_codes.end(),
                      [](const SubCodeRow& sub_row) { return sub_row.assigned; }));
  }
  return count;
}

// Where the form of an instruction is found from its first two bytes: at
// place first + min(second byte, last) of InstructionTable::form_of. For a
// token with a sub-code table the second byte is the sub-code, and the
// place behind the table (last) holds the form of a sub-code without a
// meaning; for every other token last is 0. Beside it, the instruction's
// length without an inline text, which every form of the token shares: the
// next instruction's place is known from the token alone.
struct TokenChoice {
  std::uint16_t first = 0;
  std::uint8_t last = 0;
  std::uint8_t length = 1;
};

// The longest template of a row.
inline constexpr std::size_t longest_template = 40;

struct InstructionTable {
  std::array<Form, form_count()> forms{};
  // The template of each form's row, as the row writes it (for readers that
  // spell an instruction their own way); kept apart from the forms, which
  // the listing reads.
  std::array<FixedText<longest_template>, form_count()> templates{};
  std::array<TokenChoice, 256> tokens{};
  // The forms by place, as numbers in `forms`: one place for each token,
  // and for a token with a sub-code table one for each of its rows and one
  // behind them.
  std::array<std::uint8_t, 256 + sub_code_rows()> form_of{};

  // The form of an instruction whose first byte, the token, has `choice`
  // and whose second byte is `second`.
  [[nodiscard]] const Form& form_for(TokenChoice choice, std::uint8_t second) const {
    return forms[form_of[choice.first + std::min(second, choice.last)]];
  }
  // The template of the row that `form` was made of.
  [[nodiscard]] std::string_view template_of(const Form& form) const {
    return templates[static_cast<std::size_t>(&form - forms.data())].view();
  }
  // The form of `token` itself: for a token with a sub-code table, that of
  // a sub-code without a meaning.
  [[nodiscard]] const Form& token_form(std::uint8_t token) const {
    return forms[form_of[tokens[token].first + tokens[token].last]];
  }
};

extern const InstructionTable instruction_table;

}  // namespace meldor::decoding
