// The instruction table by token value, as the decoder reads it. It is made
// of the rows of instruction_table.hpp when the program is compiled, and
// checked then (compiled_table.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "decoder/form.hpp"
#include "decoder/instruction_table.hpp"

namespace meldor::decoding {

struct TokenEntry {
  Form form;
  // Where the token's sub-code table starts in sub_code_forms, and its size.
  std::uint16_t first_sub_code = 0;
  std::uint16_t sub_code_count = 0;
};

// The rows of all sub-code tables.
constexpr std::size_t sub_code_rows() {
  return std::accumulate(
      instruction_rows::token_rows.begin(), instruction_rows::token_rows.end(), std::size_t{0},
      [](std::size_t rows, const TokenRow& row) { return rows + row.sub_codes.size(); });
}

struct InstructionTable {
  std::array<TokenEntry, 256> tokens{};
  // The sub-code tables one after another; the form of a sub-code without a
  // meaning is empty.
  std::array<Form, sub_code_rows()> sub_code_forms{};
};

extern const InstructionTable instruction_table;

}  // namespace meldor::decoding
