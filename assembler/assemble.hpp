// The assembler: the annotated listing, as meldor writes it or as a person
// writes the same notation by hand, back into the bytes of a program.
//
// A line of the listing is one of:
//
//   Zaehler = BYTE[1]              a name for a cell, port or system variable
//   L0016:                         a name for the line that follows
//   0016: 1f 5a 65 .. PRINT "Zeit ",0
//                                  an instruction, with the address and bytes
//                                  that the listing showed
//   PRINT "Zeit ",0                the same, written without them
//   TABLE 0,64 / TABLEBYTE 1,2 / NOP * 12 / BYTES 3,0
//                                  the listing's own lines for tables, runs
//                                  of NOPs and bytes of no whole instruction
//
// and anything from a ";" outside a quoted text on is a remark. The text of
// an instruction alone decides its bytes: the address and byte columns are
// read past and never checked. Names of lines stand for the address of their
// line wherever that line is now.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "assembler/errors.hpp"

namespace meldor::assembly {

// Where the bytes of a line of the listing went.
struct Placement {
  std::size_t line = 0;     // counted from 1
  std::size_t address = 0;  // of its first byte, counted as the listing counts (from 4)
  std::size_t size = 0;
};

struct Assembly {
  std::vector<std::uint8_t> program;  // the program, without the four zero bytes
  // In line order; the program stands only when there are none.
  std::vector<Error> errors;
  // The lines that hold bytes, in order.
  std::vector<Placement> placements;
};

// Assembles the listing `text` (code page 437, lines ending in CR LF or LF).
Assembly assemble(std::string_view text);

}  // namespace meldor::assembly
