// A row of the instruction table made into the template of its listing
// line, ready to write: the line's frame (address and byte slots, filled in
// for each instruction) with the fixed text before the first operand, and for
// each operand what it is, where its value lies among the instruction's first
// four bytes and the fixed text behind it. The line end, and the separator
// line behind a routine's end, are part of the last fixed text.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "decoder/table_rows.hpp"

namespace meldor {

// How an operand is shown (the letters are in table_rows.hpp). Those up to
// on_off show a byte by its text in the table of byte texts.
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

constexpr bool is_address(Marker marker) {
  return marker == Marker::address || marker == Marker::address_or_off;
}

constexpr bool names_a_cell(Marker marker) {
  return marker == Marker::index || marker == Marker::system_variable;
}

// A fixed text, written by one copy of its whole capacity; the characters
// behind its size are written over by what follows.
template <std::size_t Capacity>
struct FixedText {
  static constexpr std::size_t capacity = Capacity;
  std::array<char, Capacity> bytes{};
  std::uint8_t size = 0;

  constexpr void append(std::string_view text) {
    if (text.size() > Capacity - size) {
      stop_compilation("a fixed text of a template is too long");
      return;
    }
    for (const char c : text) {
      bytes.at(size++) = c;
    }
  }
  [[nodiscard]] constexpr std::string_view view() const { return {bytes.data(), size}; }
  // Writes the text at `at`, where there is room for `Capacity` characters;
  // returns its end.
  char* put(char* at) const {
    std::memcpy(at, bytes.data(), Capacity);
    return at + size;
  }
};

// The listing line's frame: the address, ": ", and four byte slots of two
// characters and a blank each. Its characters are filled in for each line.
inline constexpr std::string_view line_frame = "0000:             ";
inline constexpr std::string_view listing_line_end = "\r\n";
// The line end and the separator line behind the instruction that ends a
// routine.
inline constexpr std::string_view listing_line_end_and_separator = "\r\n\r\n";

// What an operand is and where its value lies.
struct Operand {
  Marker marker = Marker::none;
  // The value is (first four bytes, high byte first) >> shift & mask; a
  // mask of 0 gives 0.
  std::uint8_t shift = 0;
  std::uint16_t mask = 0;
  // For the markers that show a byte by its text in the table of byte
  // texts (operands.hpp), and for none: the text of the value v is entry
  // first_text + min(v, last_value).
  std::uint16_t first_text = 0;
  std::uint8_t last_value = 0;
  // The fixed text behind the operand, the line end included behind the
  // last one; empty behind an operand place that the row leaves unused.
  FixedText<16> after;
};

// The template of one row (a token or a sub-code) as the listing writes it.
struct alignas(64) Form {
  // The place of a value that an instruction does not have.
  static constexpr std::uint8_t no_value = 0xFF;
  static constexpr std::size_t operand_places = 2;

  // The frame and the fixed text before the first operand; the whole line
  // of a row without operands.
  FixedText<48> head;
  // Operands in the order of the template; a row with fewer leaves the
  // places behind them as none.
  std::array<Operand, operand_places> operands{};
  std::uint8_t operand_count = 0;
  // The bytes of the instruction without the characters of its inline text
  // (the token byte, a sub-code, the operand bytes, the text's zero byte).
  std::uint8_t fixed_length = 1;
  // Where the inline text begins, counted from the token byte; 0 for none.
  std::uint8_t text_at = 0;
  // Which of the instruction's values is its address operand, and which the
  // number of the cell, port or system variable that its operand names.
  std::uint8_t address_value = no_value;
  std::uint8_t cell_value = no_value;
  Meaning meaning;

  // The characters of the line end at the end of the line: 2, or 4 with the
  // separator line behind a routine's end.
  [[nodiscard]] constexpr std::size_t line_end_size() const {
    return (meaning.ends_routine ? listing_line_end_and_separator : listing_line_end).size();
  }

  // The fixed pieces of the template, one more than its operands: the text
  // before the first operand, then the text behind each; without the
  // line's frame and end.
  [[nodiscard]] constexpr std::string_view piece(std::size_t place) const {
    const std::string_view text =
        place == 0 ? head.view().substr(line_frame.size()) : operands.at(place - 1).after.view();
    return place == operand_count ? text.substr(0, text.size() - line_end_size()) : text;
  }
  // The marker of the operand at `place` (below operand_count).
  [[nodiscard]] constexpr Marker marker(std::size_t place) const {
    return operands.at(place).marker;
  }
};

// The texts of the instructions that end a routine's code.
constexpr std::array<std::string_view, 3> routine_ends = {"END", "RETURN", "RETURN INTERRUPT"};

constexpr bool is_routine_end(std::string_view text) {
  return text == routine_ends[0] || text == routine_ends[1] || text == routine_ends[2];
}

namespace forms {

// Where a marker's texts begin in the table of byte texts (operands.hpp),
// and the largest value it tells apart.
struct ByteTexts {
  std::uint16_t first;
  std::uint8_t last_value;
};

// The entries of the table of byte texts: the empty text, the numbers 0 to
// 256, the names of the system variables 0 to 255, OFF and ON.
inline constexpr std::uint16_t empty_text = 0;
inline constexpr std::uint16_t first_number = 1;
inline constexpr std::uint16_t first_system_variable = first_number + 257;
inline constexpr std::uint16_t first_switch = first_system_variable + 256;
inline constexpr std::uint16_t byte_text_count = first_switch + 2;

constexpr ByteTexts byte_texts_of(Marker marker) {
  switch (marker) {
    case Marker::index: return {first_number + 1, 255};  // shown as b + 1
    case Marker::number: return {first_number, 255};
    case Marker::system_variable: return {first_system_variable, 255};
    case Marker::on_off: return {first_switch, 1};  // OFF for 0, ON for any other
    default: return {empty_text, 0};
  }
}

// Where an operand of `field` that begins `at` bytes behind the token byte
// lies among the instruction's first four bytes; nothing for a field
// without a value.
constexpr Operand place_of(Field field, std::size_t at) {
  Operand operand;
  const std::size_t bytes = field == Field::word ? 2 : 1;
  if (field == Field::none || field == Field::text) {
    return operand;
  }
  if (at + bytes > 4) {
    stop_compilation("an operand's value lies beyond the first four bytes");
    return operand;
  }
  operand.shift = static_cast<std::uint8_t>(8 * (4 - at - bytes));
  operand.mask = bytes == 2 ? 0xFFFF : 0xFF;
  return operand;
}

}  // namespace forms

// The form of a row: its template `text`, the `layout` of its fields, which
// begin `first_field` bytes behind the token byte (1 behind a token, 2
// behind a sub-code; 0 for the form that shows the token value itself), and
// its `meaning`.
constexpr Form compile_form(std::string_view text, const Layout& layout, std::size_t first_field,
                            const Meaning& meaning) {
  Form form;
  form.meaning = meaning;
  const std::string_view end =
      meaning.ends_routine ? listing_line_end_and_separator : listing_line_end;

  // The fields' places, and the fixed length.
  std::array<std::size_t, Form::operand_places> field_at{};
  std::size_t at = first_field;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    field_at.at(i) = at;
    if (layout.at(i) == Field::text) {
      if (i + 1 < layout.size() && layout.at(i + 1) != Field::none) {
        stop_compilation("an inline text is not the last field");
      }
      form.text_at = static_cast<std::uint8_t>(at);
    }
    at += field_bytes(layout.at(i));
  }
  form.fixed_length = static_cast<std::uint8_t>(at);

  // The pieces between the markers; marker k shows field k.
  form.head.append(line_frame);
  std::size_t start = 0;
  for (;;) {
    const std::size_t mark = text.find('%', start);
    const std::string_view piece =
        text.substr(start, mark == std::string_view::npos ? std::string_view::npos : mark - start);
    const std::string_view tail = mark == std::string_view::npos ? end : std::string_view();
    if (form.operand_count == 0) {
      form.head.append(piece);
      form.head.append(tail);
    } else {
      form.operands.at(form.operand_count - 1U).after.append(piece);
      form.operands.at(form.operand_count - 1U).after.append(tail);
    }
    if (mark == std::string_view::npos) {
      return form;
    }
    const std::size_t place = form.operand_count;
    if (place == Form::operand_places) {
      stop_compilation("a template has more markers than operand places");
      return form;
    }
    const Marker marker = marker_of_letter(text.at(mark + 1));
    Operand& operand = form.operands.at(place);
    operand = forms::place_of(layout.at(place), field_at.at(place));
    operand.marker = marker;
    const forms::ByteTexts texts = forms::byte_texts_of(marker);
    operand.first_text = texts.first;
    operand.last_value = texts.last_value;
    if (is_address(marker) && meaning.target != TargetKind::none) {
      form.address_value = static_cast<std::uint8_t>(place);
    }
    if (names_a_cell(marker) && meaning.operand_cell.space != Space::none) {
      form.cell_value = static_cast<std::uint8_t>(place);
    }
    ++form.operand_count;
    start = mark + 2;
  }
}

}  // namespace meldor
