// What a row of the instruction table holds (the rows are in
// instruction_table.hpp).
//
// A token row gives a token value, the text template of its mnemonic and the
// layout of the operand bytes that follow the token byte:
//
//   byte      one byte
//   word      two bytes, high byte first
//   text      the bytes up to and including the first zero byte
//   sub_code  one byte that picks a row of the token's sub-code table
//
// The template holds the fixed pieces of the mnemonic and one marker for
// each operand, in the order of the layout. The marker says how the operand
// is shown:
//
//   byte:  %i index, shown as b + 1      %n number, shown as b
//          %v system variable name       %o ON when not 0, OFF when 0
//   word:  %a address, four hex digits   %A address, OFF when it is 0
//          %w word constant, signed decimal
//   text:  %t inline text
//   sub_code: %n, in the text of a sub-code without a meaning
//
// The row of a token whose layout is the sub-code field alone also names
// its sub-code table. A row of a sub-code table gives the sub-code, the
// template and the layout of the operands after the sub-code byte. A value
// without a meaning, token or sub-code, has a row of its own that says
// `unassigned`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace meldor {

enum class Field : std::uint8_t { none, byte, word, text, sub_code };

// The operand fields in order; unused places are none.
using Layout = std::array<Field, 2>;

// The mark of a value without a meaning.
struct Unassigned {};
inline constexpr Unassigned unassigned;

struct SubCodeRow {
  std::uint8_t sub_code = 0;
  bool assigned = false;
  std::string_view text;
  Layout layout{};

  constexpr SubCodeRow(std::uint8_t code, Unassigned /*unused*/) : sub_code(code) {}
  constexpr SubCodeRow(std::uint8_t code, std::string_view template_text, Layout fields = {})
      : sub_code(code), assigned(true), text(template_text), layout(fields) {}
};

struct TokenRow {
  std::uint8_t token = 0;
  bool assigned = false;
  std::string_view text;
  Layout layout{};
  // The token's sub-code table, indexed by sub-code; empty for a token
  // without a sub-code field. A sub-code past its end has no meaning.
  std::span<const SubCodeRow> sub_codes;

  constexpr TokenRow(std::uint8_t value, Unassigned /*unused*/) : token(value) {}
  constexpr TokenRow(std::uint8_t value, std::string_view template_text, Layout fields = {},
                     std::span<const SubCodeRow> table = {})
      : token(value), assigned(true), text(template_text), layout(fields), sub_codes(table) {}
};

constexpr std::size_t field_bytes(Field field) {
  switch (field) {
    case Field::none: return 0;
    case Field::byte:
    case Field::sub_code:
    case Field::text: return 1;  // a text: at least its zero byte
    case Field::word: return 2;
  }
  return 0;
}

// The bytes an instruction of this layout takes with its token byte, an
// inline text counted as its zero byte alone.
constexpr std::size_t layout_bytes(const Layout& layout) {
  return 1 + field_bytes(layout[0]) + field_bytes(layout[1]);
}

}  // namespace meldor
