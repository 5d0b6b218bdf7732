// The forms of the annotated listing's notation that the assembler reads:
// one for each row of the instruction table and of its sub-code tables,
// with the notation's spellings in place of the rows' templates, and one
// for the values without a meaning. Made from the rows when the program
// starts; nothing here names a mnemonic of its own.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "decoder/table_rows.hpp"

namespace meldor::assembly {

// What the number of a form shows (its %n marker).
enum class Numbered : std::uint8_t {
  operand,              // an operand byte
  unassigned_token,     // the token itself, one without a meaning
  unassigned_sub_code,  // the sub-code, one without a meaning in its table
};

struct Form {
  // The template: fixed text and markers (%i %n %v %o %s %a %A %w %t, as
  // the rows and the notation's spellings write them).
  std::string_view text;
  std::uint8_t token = 0;
  bool has_sub_code = false;  // a sub-code byte follows the token byte
  std::uint8_t sub_code = 0;
  // The operand fields after the token byte (and the sub-code byte), in the
  // order of the markers.
  Layout layout{};
  // The space of the cell that an index or system variable names.
  Space space = Space::none;
  // The address is one of the controller's memory (SYS), never a name.
  bool machine_address = false;
  Numbered numbered = Numbered::operand;
};

// Every form, in the order of the token values.
std::span<const Form> forms();

// The first word of a template: the text up to its first blank.
std::string_view first_word(std::string_view text);

// Whether `token` has a row with a meaning, and whether `sub_code` has one
// in the sub-code table of `token`.
bool token_has_meaning(std::uint8_t token);
bool sub_code_has_meaning(std::uint8_t token, std::uint8_t sub_code);

// The text a meaningful token or sub-code is written with, up to its first
// marker ("PUSH", "OPEN# FOR READ"), for a message.
std::string_view mnemonic_of(std::uint8_t token, int sub_code = -1);

}  // namespace meldor::assembly
