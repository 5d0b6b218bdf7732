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

// Called where a template is wrong. It is no constant expression, so that
// a template is checked when the table is compiled: a wrong one stops the
// compilation there.
inline void stop_compilation(const char* /*why*/) {}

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
    default: stop_compilation("unknown marker in a template"); return Marker::none;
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
      stop_compilation("a fixed piece of a template is too long");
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

// Whether the marker shows one of the instruction's values (an inline text
// is kept apart).
constexpr bool shows_a_value(Marker marker) {
  return marker != Marker::none && marker != Marker::inline_text;
}

// Each step is a fixed piece and the marker of the operand after it; the
// last step has no marker.
struct Form {
  struct Step {
    Piece piece;
    Marker marker = Marker::none;
  };
  // The place of a value that an instruction does not have.
  static constexpr std::uint8_t no_value = 0xFF;

  std::array<Step, 3> steps{};
  std::uint8_t count = 0;
  Layout layout{};
  Meaning meaning;
  // Which of the instruction's values is its address operand, and which the
  // number of the cell, port or system variable that its operand names.
  std::uint8_t address_value = no_value;
  std::uint8_t cell_value = no_value;
};

// The texts of the instructions that end a routine's code.
constexpr std::array<std::string_view, 3> routine_ends = {"END", "RETURN", "RETURN INTERRUPT"};

constexpr bool is_routine_end(std::string_view text) {
  return text == routine_ends[0] || text == routine_ends[1] || text == routine_ends[2];
}

constexpr bool is_address(Marker marker) {
  return marker == Marker::address || marker == Marker::address_or_off;
}

constexpr bool names_a_cell(Marker marker) {
  return marker == Marker::index || marker == Marker::system_variable;
}

constexpr Form compile_form(std::string_view text, const Layout& layout, const Meaning& meaning) {
  Form form;
  form.layout = layout;
  form.meaning = meaning;
  std::uint8_t value = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t mark = text.find('%', start);
    if (mark == std::string_view::npos) {
      form.steps.at(form.count++) = {Piece(text.substr(start)), Marker::none};
      return form;
    }
    const Marker marker = marker_of_letter(text.at(mark + 1));
    form.steps.at(form.count++) = {Piece(text.substr(start, mark - start)), marker};
    if (is_address(marker) && meaning.target != TargetKind::none) {
      form.address_value = value;
    }
    if (names_a_cell(marker) && meaning.operand_cell.space != Space::none) {
      form.cell_value = value;
    }
    if (shows_a_value(marker)) {
      ++value;
    }
    start = mark + 2;
  }
}

}  // namespace meldor
