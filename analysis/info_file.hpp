// The info file: what a user has learnt about a program, kept beside it as
// UTF-8 text, one entry a line ("#" begins a remark line; blank lines are
// allowed; a BOM and CR LF line ends are taken):
//
//   name 004d Schleifenende     a name for a program address
//   name BYTE[1] Zaehler        a name for a cell, port or system variable,
//                               written as the listing writes it
//   comment 0016 any text       a comment on a line, to the end of the line
//   entry 1fde                  one more place where code starts
//   table 02bc words            a table of words there (or bytes, or
//                               addresses: words that are program addresses), whatever
//   code 02bc                   code there, whatever a LOOKTAB reads
//
// Addresses are one to four hex digits. A name is made of letters (those of
// code page 437 among them), digits and "_", does not begin with a digit,
// and is none of the words the listing gives a meaning of their own (ON,
// OFF, STACK, the system variables' names, four hex digits).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/listings.hpp"

namespace meldor {

// What can be wrong with a line of an info file.
enum class InfoFault {
  not_utf8,                  // the line is no UTF-8 text
  unknown_entry,             // detail: the first word
  address_expected,          // detail: what stands there instead
  address_or_cell_expected,  // detail: what stands there instead
  name_expected,
  not_a_name,           // detail: the word
  table_kind_expected,  // detail: what stands there instead
  too_many_words,       // detail: the first word too many
  no_such_cell,         // detail: the cell as written
  outside_program,      // detail: the address as four hex digits
  name_taken,           // detail: the name; other: what it names; other_line
  named_twice,          // detail: the thing; other: its name; other_line
  inside_instruction,   // detail: the address; other: the line that holds it
  too_long,             // the file is larger than an info file can be
};

struct InfoProblem {
  std::size_t line = 0;  // counted from 1; 0 for the file as a whole
  InfoFault fault = InfoFault::unknown_entry;
  std::string detail;
  std::string other;
  std::size_t other_line = 0;
  // A fatal problem ends the run before anything is listed; the others are
  // reported, and the rest of the file applies.
  [[nodiscard]] bool fatal() const { return fault != InfoFault::inside_instruction; }
};

struct InfoFile {
  struct AddressName {
    Position address = 0;
    std::string name;  // code page 437
    std::size_t line = 0;
  };
  struct CellName {
    Cell cell;
    std::string name;  // code page 437
    std::size_t line = 0;
  };
  struct Comment {
    Position address = 0;
    std::string text;  // code page 437; characters it lacks become "?"
    std::string utf8;  // as the file has it
    std::size_t line = 0;
  };
  std::vector<AddressName> address_names;
  std::vector<CellName> cell_names;
  std::vector<Comment> comments;
  Hints hints;
  std::vector<std::size_t> hint_lines;  // the line of each entry, then each override
  std::vector<InfoProblem> problems;
};

// The largest info file that is read.
inline constexpr std::size_t longest_info_file = std::size_t{4} * 1024 * 1024;

// A cell as the listing writes it: BYTE[1], BITPORT[9], TIMER (the names
// of the spaces and system variables in any case). `cell_form` tells a
// word of that form; `exists`, one whose number is in range.
struct CellWord {
  bool cell_form = false;
  bool exists = false;
  Cell cell;
};
CellWord cell_of_word(std::string_view word);

// Whether `name` (code page 437) may name a place or a cell: letters (those
// of code page 437 among them), digits and "_", not a digit first, and none
// of the words with a meaning of their own.
bool is_name(std::string_view name);
// Whether `byte` may stand in a name.
bool is_name_character(unsigned char byte);

// Reads the entries of an info file; what is wrong goes to `problems`.
InfoFile parse_info_file(std::string_view text);

// The problems of the entries against a program image of `image_size`
// bytes (four zero bytes, then the program): addresses outside it.
void check_addresses(InfoFile& info, std::size_t image_size);

// The names and comments of the analysis with those of the info file in
// their place, where a line starts at their address; a name or comment for
// an address inside a line is a problem that leaves it out. A name that
// stands for a line's automatic name of another place is one too.
Annotations annotations_of(const Analysis& analysis, InfoFile& info);

// Whether the problems hold a fatal one.
bool has_fatal_problem(const InfoFile& info);

}  // namespace meldor
