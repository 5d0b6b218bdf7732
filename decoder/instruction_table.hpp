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
// A template without placeholders reads nothing after the token byte. The
// rows are in tokens_0_39.hpp and tokens_40_255.hpp; the table indexed by
// token value is made of them when the program is compiled.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "decoder/text_buffer.hpp"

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

enum class Operand : std::uint8_t {
  none,
  address,
  address_or_off,
  index,
  immediate,
  word_constant,
  system_variable,
  on_off,
  inline_text,
  sub_code,
};

// A short fixed text in a padded array, appended by one copy of fixed size.
struct Piece {
  static constexpr std::size_t capacity = 32;
  std::array<char, capacity> bytes{};
  std::size_t size = 0;

  constexpr Piece() = default;
  constexpr explicit Piece(std::string_view text) : size(text.size()) {
    if (text.size() > capacity) {
      throw "a fixed piece of a template is too long";  // stops the compilation
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      bytes.at(i) = text[i];
    }
  }
  void append_to(TextBuffer& out) const {
    std::memcpy(out.reserve(capacity), bytes.data(), capacity);
    out.commit(size);
  }
};

// A template taken apart: each step is a fixed piece followed by an operand.
struct CompiledText {
  struct Step {
    Piece piece;
    Operand operand = Operand::none;
  };
  std::array<Step, 4> steps{};
  std::size_t count = 0;
};

constexpr Operand operand_of_placeholder(char letter) {
  switch (letter) {
    case 'a': return Operand::address;
    case 'A': return Operand::address_or_off;
    case 'i': return Operand::index;
    case 'n': return Operand::immediate;
    case 'w': return Operand::word_constant;
    case 'v': return Operand::system_variable;
    case 'o': return Operand::on_off;
    case 't': return Operand::inline_text;
    case 's': return Operand::sub_code;
    default: throw "unknown placeholder in a template";  // stops the compilation
  }
}

constexpr CompiledText compile_text(std::string_view text) {
  CompiledText compiled;
  std::size_t start = 0;
  for (;;) {
    const std::size_t mark = text.find('%', start);
    if (mark == std::string_view::npos) {
      compiled.steps.at(compiled.count++) = {Piece(text.substr(start)), Operand::none};
      return compiled;
    }
    compiled.steps.at(compiled.count++) = {Piece(text.substr(start, mark - start)),
                                           operand_of_placeholder(text.at(mark + 1))};
    start = mark + 2;
  }
}

// A sub-code table taken apart, indexed by sub-code.
struct CompiledSubCodes {
  static constexpr std::uint8_t no_row = 0xFF;
  std::string_view fallback;
  std::array<CompiledText, 8> rows{};
  std::array<std::uint8_t, 256> row_of{};  // no_row for a sub-code without an entry

  constexpr CompiledSubCodes() = default;
  constexpr explicit CompiledSubCodes(const SubCodeTable& table) : fallback(table.fallback) {
    row_of.fill(no_row);
    std::uint8_t count = 0;
    for (const SubCodeRow& row : table.rows) {
      rows.at(count) = compile_text(row.text);
      row_of.at(row.sub_code) = count++;
    }
  }
};

// One entry per byte value; `known` is false for a value without an entry.
struct TokenEntry {
  CompiledText text;
  std::uint8_t sub_codes = 0;  // which compiled sub-code table, for %s
  bool known = false;
};

}  // namespace meldor
