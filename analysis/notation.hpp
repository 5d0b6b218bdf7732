// The notation of the annotated listing: the listing's own mnemonic texts,
// with names in place of the program addresses and cells that have one, and
// spelled so that each text stands for one byte string:
//
//   - a PUSH of a constant is token 20 (two bytes, the compiler's own);
//     PUSH.B n is token 85 (one byte) and PUSH.1 token 39;
//   - a switch is ON for the byte 255 and OFF for 0; any other byte is
//     shown as its number (SLOWMODE 5);
//   - a double quote inside an inline text is the item 34, so that a
//     quoted run never holds one ("A",34,"B",0).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.hpp"
#include "decoder/decode_instruction.hpp"

namespace meldor {

// The template of the notation of `token`: its own spelling, for a token
// whose notation differs from its listing text (a switch, %s, spelled as
// above), or else `row_template`, the template of its row in the
// instruction table (markers as there).
std::string_view spelled_template(std::uint8_t token, std::string_view row_template);

// The names that the notation writes instead of addresses and cells.
class Names {
 public:
  Names() = default;
  // The names of the lines that code leads to.
  explicit Names(const Analysis& analysis);

  // Gives the line at `address`, or the cell, a name of its own in place of
  // the one it has, if any.
  void name_line(Position address, std::string name);
  void name_cell(const Cell& cell, std::string name);

  // The name of the line that starts at `address`, or empty.
  [[nodiscard]] std::string_view of_line(Position address) const;
  // The name of a cell, or empty.
  [[nodiscard]] std::string_view of_cell(const Cell& cell) const;

  struct LineName {
    Position address = 0;
    std::string name;
    bool given = false;  // by the user, not found by the analysis
  };
  struct CellName {
    Cell cell;
    std::string name;
  };
  [[nodiscard]] const std::vector<LineName>& lines() const { return lines_; }
  [[nodiscard]] const std::vector<CellName>& cells() const { return cells_; }

 private:
  std::vector<LineName> lines_;  // by address
  std::vector<CellName> cells_;  // by cell
};

// Where an operand stands in a text of the notation: the program address
// or the cell it names, from `start` (counted in characters) on.
struct OperandSpan {
  std::size_t start = 0;
  std::size_t length = 0;
  bool names_cell = false;
  Position address = 0;  // when it names no cell
  Cell cell;             // when it does
};

// Appends the notation of `instruction` to `out`; with `spans`, also where
// its program address and its cell stand there.
void append_notation(std::string& out, const Instruction& instruction, const Names& names,
                     std::vector<OperandSpan>* spans = nullptr);

// The notation of an inline text, given by its bytes before the zero byte.
void append_inline_text_notation(std::string& out, std::span<const std::uint8_t> bytes);

}  // namespace meldor
