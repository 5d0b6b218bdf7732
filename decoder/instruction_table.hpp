// The instruction table of the C-Control token language, as data.
//
// Each row gives a token value and its text template. A template is the
// mnemonic's fixed pieces with one placeholder per operand, in the order in
// which the operand bytes follow the token byte:
//
//   %a  address: two bytes, high first, four lower-case hex digits
//   %A  address, but OFF when it is 0
//   %i  index: one byte b, shown as b + 1
//   %n  immediate: one byte b, shown as b
//   %w  word constant: two bytes, high first, signed decimal
//   %v  system variable: one byte, shown by its name
//   %o  switch: one byte, ON when not 0, OFF when 0
//   %t  inline text: the bytes up to and including the first zero byte
//   %s  sub-code: one byte that selects the whole text from the token's
//       sub-code table (only as the whole template)
//
// A template without placeholders reads nothing after the token byte.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace meldor {

struct SubCodeRow {
  std::uint8_t sub_code;
  std::string_view text;  // a template; it may hold %t but never %s
};

struct SubCodeTable {
  std::string_view fallback;  // followed by a blank and the sub-code
  std::span<const SubCodeRow> rows;
};

struct TokenRow {
  std::uint8_t token;
  std::string_view text;
  const SubCodeTable* sub_codes = nullptr;
};

// The two halves of the table.
std::span<const TokenRow> token_rows_0_to_39();
std::span<const TokenRow> token_rows_40_to_255();

// One entry per byte value; `text` is empty for a value without an entry.
struct TokenEntry {
  std::string_view text;
  const SubCodeTable* sub_codes = nullptr;
};

// The table indexed by token value, built once from the two halves.
const std::array<TokenEntry, 256>& instruction_table();

}  // namespace meldor
