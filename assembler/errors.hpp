// What can be wrong with a line of a listing that the assembler reads, and
// the message that says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace meldor::assembly {

enum class Fault : std::uint8_t {
  unknown_mnemonic,     // detail: the first word
  unexpected,           // detail: what stands there
  expected,             // detail: what stands there; other: what belongs there
  incomplete,           // detail: the text, which ends too early
  too_much,             // detail: what follows the instruction
  out_of_range,         // detail: the number as written; low, high: its range
  no_such_cell,         // detail: the cell as written (BYTE[257])
  has_meaning,          // detail: the number; other: the mnemonic it stands for
  unknown_name,         // detail: the name
  label_for_cell,       // detail: the name of a line where a cell belongs
  cell_for_label,       // detail: the name of a cell where an address belongs
  other_cell,           // detail: the name; other: the cell it stands for
  defined_twice,        // detail: the name; low: the line of its first definition
  not_a_name,           // detail: the word
  unclosed_quote,       // a quoted run of a text without its closing quote
  zero_inside_text,     // the item 0 before the end of a text
  text_too_long,        // low: the bytes of the text; high: the most it may have
  program_too_long,     // the program passes its longest size here
  instruction_missing,  // the address and bytes of a line, without a text
};

struct Error {
  std::size_t line = 0;  // counted from 1
  Fault fault = Fault::unexpected;
  std::string detail;  // code page 437, as the listing has it
  std::string other;
  std::int64_t low = 0;
  std::int64_t high = 0;
};

// The message of `error`, in German (code page 437), without the file and
// line in front.
std::string error_text(const Error& error);

}  // namespace meldor::assembly
