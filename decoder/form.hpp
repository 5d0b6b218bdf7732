// A template of the instruction table taken apart, ready to write: its
// fixed pieces and, between them, the markers of its operands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "decoder/table_rows.hpp"

namespace meldor {

// How an operand is shown (the letters are in table_rows.hpp).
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

// A fixed piece of a template, padded to `capacity` characters and written
// by one copy of that size. The capacity is kept small: every form holds
// three pieces, and the listing reads the forms of all 256 token values.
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

// Each step is a fixed piece and the marker of the operand after it; the
// last step has no marker.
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

// The texts of the instructions that end a routine's code.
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

}  // namespace meldor
