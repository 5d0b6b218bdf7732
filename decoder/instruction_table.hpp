// The instruction table of the C-Control token language, as data, and its
// compiled form.
//
// A row gives a token value, the text template of its mnemonic and the
// layout of the operand bytes that follow the token byte:
//
//   byte      one byte
//   word      two bytes, high byte first
//   text      the bytes up to and including the first zero byte
//   sub_code  one byte that selects a row of the token's sub-code table
//
// The template holds the mnemonic's fixed pieces and one marker per
// operand, in the order of the layout; the marker says how it is shown:
//
//   byte:  %i index, shown as b + 1      %n number, shown as b
//          %v system variable name       %o ON when not 0, OFF when 0
//   word:  %a address, four hex digits   %A address, OFF when it is 0
//          %w word constant, signed decimal
//   text:  %t inline text
//   sub_code: %n, in the text of a sub-code without a row of its own
//
// The byte length of an instruction follows from the layout. The rows are in
// tokens_0_39.hpp and tokens_40_255.hpp; the table indexed by token value is
// made of them when the program is compiled, and a row out of order, twice,
// missing, or with markers that do not match its layout stops the
// compilation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace meldor {

enum class Field : std::uint8_t { none, byte, word, text, sub_code };

// The operand fields after the token byte, in order; unused places are none.
using Layout = std::array<Field, 2>;

struct TokenRow {
  std::uint8_t token;
  std::string_view text;
  Layout layout;
};

// A row of the sub-code table of `token`; its layout and markers are those
// of the operands after the sub-code byte.
struct SubCodeRow {
  std::uint8_t token;
  std::uint8_t sub_code;
  std::string_view text;
  Layout layout;
};

constexpr std::size_t field_bytes(Field field) {
  switch (field) {
    case Field::none: return 0;
    case Field::byte:
    case Field::sub_code:
    case Field::text: return 1;  // a text: at least the zero byte
    case Field::word: return 2;
  }
  return 0;
}

// The bytes an instruction of this layout takes with its token byte; an
// inline text counts as its zero byte alone.
constexpr std::size_t layout_bytes(const Layout& layout) {
  return 1 + field_bytes(layout[0]) + field_bytes(layout[1]);
}

// How an operand is shown.
enum class Marker : std::uint8_t {
  none,
  index,
  number,
  system_variable,
  on_off,
  address,
  address_or_off,
  word_constant,
  inline_text,
};

constexpr Marker marker_of_letter(char letter) {
  switch (letter) {
    case 'i': return Marker::index;
    case 'n': return Marker::number;
    case 'v': return Marker::system_variable;
    case 'o': return Marker::on_off;
    case 'a': return Marker::address;
    case 'A': return Marker::address_or_off;
    case 'w': return Marker::word_constant;
    case 't': return Marker::inline_text;
    default: throw "unknown marker in a template";  // stops the compilation
  }
}

constexpr bool marker_fits(Marker marker, Field field) {
  switch (marker) {
    case Marker::index:
    case Marker::system_variable:
    case Marker::on_off: return field == Field::byte;
    case Marker::number: return field == Field::byte || field == Field::sub_code;
    case Marker::address:
    case Marker::address_or_off:
    case Marker::word_constant: return field == Field::word;
    case Marker::inline_text: return field == Field::text;
    case Marker::none: return field == Field::none;
  }
  return false;
}

// A short fixed text in a padded array, written by one copy of fixed size.
// Kept small, so that the table of the forms of all tokens stays small too
// (under 23 KiB; a run touches a part of it, each entry once from memory).
struct Piece {
  static constexpr std::size_t capacity = 24;
  std::array<char, capacity> bytes{};
  std::uint8_t size = 0;

  constexpr Piece() = default;
  constexpr explicit Piece(std::string_view text) : size(static_cast<std::uint8_t>(text.size())) {
    if (text.size() > capacity) {
      throw "a fixed piece of a template is too long";  // stops the compilation
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      bytes.at(i) = text[i];
    }
  }
  // Writes the piece at `at`, where there is room for `capacity` characters;
  // returns its end.
  char* put(char* at) const {
    std::memcpy(at, bytes.data(), capacity);
    return at + size;
  }
};

// A template taken apart: each step is a fixed piece followed by an operand
// marker (none after the last piece).
struct Form {
  struct Step {
    Piece piece;
    Marker marker = Marker::none;
  };
  std::array<Step, 3> steps{};
  std::uint8_t count = 0;
  Layout layout{};
  bool ends_routine = false;  // END, RETURN or RETURN INTERRUPT
};

// The texts of the instructions after which a routine's code ends.
constexpr std::array<std::string_view, 3> routine_ends = {"END", "RETURN", "RETURN INTERRUPT"};

constexpr bool is_routine_end(std::string_view text) {
  return text == routine_ends[0] || text == routine_ends[1] || text == routine_ends[2];
}

constexpr Form compile_form(std::string_view text, const Layout& layout) {
  Form form;
  form.layout = layout;
  std::size_t start = 0;
  for (;;) {
    const std::size_t mark = text.find('%', start);
    if (mark == std::string_view::npos) {
      form.ends_routine = form.count == 0 && is_routine_end(text);
      form.steps.at(form.count++) = {Piece(text.substr(start)), Marker::none};
      return form;
    }
    form.steps.at(form.count++) = {Piece(text.substr(start, mark - start)),
                                   marker_of_letter(text.at(mark + 1))};
    start = mark + 2;
  }
}

// Whether the markers of `text` are, in order, one for each field of
// `layout`, each of a kind that fits its field.
constexpr bool markers_match_layout(std::string_view text, const Layout& layout) {
  const Form form = compile_form(text, layout);
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const Marker marker = i < form.count ? form.steps.at(i).marker : Marker::none;
    if (!marker_fits(marker, layout.at(i))) {
      return false;
    }
  }
  return true;
}

// Whether the layout's fields come first and the empty places last.
constexpr bool layout_is_packed(const Layout& layout) {
  return layout[0] != Field::none || layout[1] == Field::none;
}

}  // namespace meldor
