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
// Each row also says what the instruction does, as far as a reader of the
// program asks (`Meaning`): whether control goes on to the next instruction,
// what its address operand is, and which memory cell, port or system
// variable it reads or writes.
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

// What the address operand of an instruction is.
enum class TargetKind : std::uint8_t {
  none,
  jump,        // GOTO: control goes there
  branch,      // control may go there, or on to the next instruction
  call,        // a subroutine, which comes back to the next instruction
  loop,        // a step of a FOR loop or DBNZ: back to the loop or out of it
  interrupt,   // names the interrupt routine (0 switches it off)
  word_table,  // read as a table of 16-bit values
  byte_table,  // read as a table of bytes
  machine,     // an address of the controller's memory (SYS), not of the program
};

// Which kind of memory cell, port or system variable an operand names. The
// index ones are shown with the name in front of the brackets.
enum class Space : std::uint8_t {
  none,
  bit_memory,       // BIT[n]
  byte_memory,      // BYTE[n]
  word_memory,      // WORD[n]
  bit_port,         // BITPORT[n]
  byte_port,        // BYTEPORT[n]
  word_port,        // WORDPORT[n]
  analog_input,     // AD[n]
  analog_output,    // DA[n]
  system_variable,  // by name (TIMER)
};

// The name in front of the brackets of an index space; empty for the others.
constexpr std::string_view space_name(Space space) {
  switch (space) {
    case Space::bit_memory: return "BIT";
    case Space::byte_memory: return "BYTE";
    case Space::word_memory: return "WORD";
    case Space::bit_port: return "BITPORT";
    case Space::byte_port: return "BYTEPORT";
    case Space::word_port: return "WORDPORT";
    case Space::analog_input: return "AD";
    case Space::analog_output: return "DA";
    case Space::none:
    case Space::system_variable: return "";
  }
  return "";
}

enum class Access : std::uint8_t { none, read, write, read_write };

constexpr bool reads(Access access) {
  return access == Access::read || access == Access::read_write;
}
constexpr bool writes(Access access) {
  return access == Access::write || access == Access::read_write;
}

// A cell, port or system variable and how an instruction uses it.
struct CellUse {
  Space space = Space::none;
  Access access = Access::none;
  // The cell's number, counted from 0 (shown from 1), when the fixed text
  // names it; an operand cell takes its number from the operand byte.
  std::uint8_t index = 0;

  friend constexpr bool operator==(const CellUse&, const CellUse&) = default;
};

struct Meaning {
  bool goes_on = true;        // control goes on to the next instruction
  bool ends_routine = false;  // END, RETURN and RETURN INTERRUPT
  TargetKind target = TargetKind::none;
  CellUse operand_cell;  // the cell that the byte operand names
  CellUse fixed_cell;    // a cell that the instruction uses without an operand

  friend constexpr bool operator==(const Meaning&, const Meaning&) = default;
};

// Meanings are written in the rows as parts joined by |, each part setting
// what the other leaves as it is.
constexpr Meaning operator|(Meaning left, const Meaning& right) {
  left.goes_on = left.goes_on && right.goes_on;
  left.ends_routine = left.ends_routine || right.ends_routine;
  if (right.target != TargetKind::none) {
    left.target = right.target;
  }
  if (right.operand_cell.space != Space::none) {
    left.operand_cell = right.operand_cell;
  }
  if (right.fixed_cell.space != Space::none) {
    left.fixed_cell = right.fixed_cell;
  }
  return left;
}

namespace meanings {

constexpr Meaning with_target(TargetKind target, bool goes_on = true) {
  Meaning meaning;
  meaning.goes_on = goes_on;
  meaning.target = target;
  return meaning;
}

inline constexpr Meaning goes_on{};
inline constexpr Meaning stops = with_target(TargetKind::none, false);
inline constexpr Meaning ends_routine = [] {
  Meaning meaning = stops;
  meaning.ends_routine = true;
  return meaning;
}();
inline constexpr Meaning jumps = with_target(TargetKind::jump, false);
inline constexpr Meaning branches = with_target(TargetKind::branch);
inline constexpr Meaning calls = with_target(TargetKind::call);
inline constexpr Meaning loops = with_target(TargetKind::loop);
inline constexpr Meaning names_interrupt = with_target(TargetKind::interrupt);
inline constexpr Meaning reads_words = with_target(TargetKind::word_table);
inline constexpr Meaning reads_bytes = with_target(TargetKind::byte_table);
inline constexpr Meaning calls_machine = with_target(TargetKind::machine);

// The cell that the operand byte names.
constexpr Meaning operand_cell(Space space, Access access) {
  Meaning meaning;
  meaning.operand_cell = {space, access, 0};
  return meaning;
}
constexpr Meaning reads_cell(Space space) { return operand_cell(space, Access::read); }
constexpr Meaning writes_cell(Space space) { return operand_cell(space, Access::write); }
constexpr Meaning updates_cell(Space space) { return operand_cell(space, Access::read_write); }
// A cell that the fixed text names (`index` counted from 0).
constexpr Meaning uses_cell(Space space, std::uint8_t index, Access access) {
  Meaning meaning;
  meaning.fixed_cell = {space, access, index};
  return meaning;
}

}  // namespace meanings

// The mark of a value without a meaning.
struct Unassigned {};
inline constexpr Unassigned unassigned;

// What the controller does with a value without a meaning is not known, so
// a reader of the program cannot tell what runs after it.
inline constexpr Meaning unassigned_meaning = meanings::stops;

// The template of a token value without a meaning (its %n is the token).
inline constexpr std::string_view unassigned_token_template = "UNKNOWN TOKEN %n";

struct SubCodeRow {
  std::uint8_t sub_code = 0;
  bool assigned = false;
  std::string_view text;
  Layout layout{};
  Meaning meaning = unassigned_meaning;

  constexpr SubCodeRow(std::uint8_t code, Unassigned /*unused*/) : sub_code(code) {}
  constexpr SubCodeRow(std::uint8_t code, std::string_view template_text, Layout fields = {},
                       Meaning what = {})
      : sub_code(code), assigned(true), text(template_text), layout(fields), meaning(what) {}
};

struct TokenRow {
  std::uint8_t token = 0;
  bool assigned = false;
  std::string_view text;
  Layout layout{};
  // The token's sub-code table, indexed by sub-code; empty for a token
  // without a sub-code field. A sub-code past its end has no meaning.
  std::span<const SubCodeRow> sub_codes;
  Meaning meaning = unassigned_meaning;

  constexpr TokenRow(std::uint8_t value, Unassigned /*unused*/) : token(value) {}
  constexpr TokenRow(std::uint8_t value, std::string_view template_text, Layout fields = {},
                     Meaning what = {}, std::span<const SubCodeRow> table = {})
      : token(value),
        assigned(true),
        text(template_text),
        layout(fields),
        sub_codes(table),
        meaning(what) {}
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
