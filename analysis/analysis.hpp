// What a program image holds: which bytes run, which are tables, which are
// never reached; who calls whom; which cells, ports and system variables
// each line reads or writes. Found by following the code from its start
// and from every interrupt routine it names, the instructions decoded by
// the decoder and understood by their rows' meanings.
//
// The work is linear in the image: each byte is decoded as code at most
// once, every list grows by at most a few entries a byte, and nothing
// recurses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "decoder/decode_instruction.hpp"
#include "decoder/operands.hpp"

namespace meldor {

enum class LineKind : std::uint8_t {
  code,       // an instruction that runs
  table,      // values read by LOOKTAB or LOOKTABBYTE
  unreached,  // decoded as an instruction, but nothing leads there
};

// A table of 16-bit words (high byte first), of bytes, or of words that are
// program addresses (the places an ON GOSUB or ON GOTO jumps through).
enum class TableKind : std::uint8_t { words, bytes, addresses };

// A line of the analysed program: a stretch of the image that belongs to one
// instruction, to a piece of a table, or to a folded run of NOPs. The lines
// follow each other without gap or overlap from address 4 to the end.
struct Line {
  Position start = 0;
  Position end = 0;  // one past its last byte; never beyond the image
  LineKind kind = LineKind::code;
  TableKind table = TableKind::words;  // of a table line
  // An instruction whose bytes go on beyond the line: cut off by the end of
  // the image, or by the line after it. Its text reads the missing bytes as
  // 0, as at the end of the image.
  bool cut_off = false;
  // A run of NOPs (several) shown as one line.
  bool folded = false;
  // Where the lines that lead here are in `Analysis::sources`.
  std::uint32_t first_source = 0;
  std::uint32_t source_count = 0;

  [[nodiscard]] Position size() const { return end - start; }
};

enum class NameKind : std::uint8_t {
  label,       // L004d: a jump, branch or loop target
  subroutine,  // SUB_0071: a GOSUB target
  interrupt,   // INT_0079: an interrupt routine
  table,       // TAB_007e: a table
};

struct Name {
  Position address = 0;
  NameKind kind = NameKind::label;
  std::string text;
};

// A cell, port or system variable: its space and its number (counted from
// 0; a system variable's value).
struct Cell {
  Space space = Space::none;
  std::uint8_t index = 0;

  friend constexpr auto operator<=>(const Cell&, const Cell&) = default;
};

// A line that reads or writes a cell.
struct Reference {
  Cell cell;
  Position line = 0;             // the address of the line
  Access access = Access::read;  // read or write; a line that does both has two
};

// Addresses that the trace takes for more than it finds by itself. The
// program addresses in a table of addresses are followed as code, and each
// gets a name.
enum class Override : std::uint8_t { word_table, byte_table, code, address_table };

struct Hints {
  std::vector<Position> entries;  // more places where code starts
  struct At {
    Position address = 0;
    Override what = Override::code;
  };
  std::vector<At> overrides;
};

struct Analysis {
  std::vector<Line> lines;
  // The addresses of the code lines that lead to each line, line after line
  // (a line's own are at first_source, source_count of them, in order).
  std::vector<Position> sources;
  std::vector<Name> names;            // in address order, one per address
  std::vector<Reference> references;  // by cell, then by line
};

// The least run of NOPs that is folded into one line.
inline constexpr std::size_t least_folded_nops = 8;

// Analyses the prefixed `image` (four zero bytes, then the program).
Analysis analyse_program(ImageView image, const Hints& hints = {});

// The instruction of a code or unreached line, decoded as if the image
// ended with the line when it is cut off (its missing bytes read as 0).
Instruction instruction_of(ImageView image, const Line& line);

// The program addresses that a code instruction leads to or reads from: its
// jump, branch, call or loop target, the interrupt routine it names, the
// table it reads; none for SYS or INTERRUPT OFF.
bool has_program_target(const Instruction& instruction);

// The index of the line that holds `address`; lines.size() when none does.
std::size_t line_holding(const Analysis& analysis, Position address);

// The name of the line that starts at `address`; nullptr when it has none.
const Name* name_at(const Analysis& analysis, Position address);

// How the listing writes a cell: BYTE[2], BITPORT[9], WORDPORT[1], TIMER.
std::string cell_text(const Cell& cell);

}  // namespace meldor
