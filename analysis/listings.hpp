// The listings written from an analysis: the annotated listing (code page
// 437, CR LF, the notation of notation.hpp) and the JSON document (UTF-8).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/notation.hpp"

namespace meldor {

// The words of the annotated listing that stand for no row of the
// instruction table: the table lines, a folded run of NOPs ("NOP * 12") and
// the bytes that hold no whole instruction. Each is followed by a blank and
// its values.
inline constexpr std::string_view word_table_word = "TABLE";
inline constexpr std::string_view byte_table_word = "TABLEBYTE";
inline constexpr std::string_view nop_run_words = "NOP *";
inline constexpr std::string_view bytes_word = "BYTES";

// A remark of the user's on a line, written with it.
struct LineComment {
  Position address = 0;
  std::string text;  // code page 437
  std::string utf8;  // the same in UTF-8, where the user wrote it so
};

// What the listings write besides the analysis: the names and the comments
// (in address order).
struct Annotations {
  Names names;
  std::vector<LineComment> comments;
};

// The annotated listing of the prefixed `image`:
//
//   - first, for each cell with a name of the user's, what the name stands
//     for ("Zaehler = BYTE[1]"), then an empty line;
//   - each line as the listing has it: the address, up to four of its
//     bytes in hex (".." in the last slot for more), then its text;
//   - the name of a line on a line of its own before it ("SUB_0047:");
//   - code that runs in the notation, with names for addresses and cells;
//   - tables as TABLE lines of signed 16-bit values (high byte first) or
//     TABLEBYTE lines of bytes, eight values a line;
//   - unreached lines marked "; unreached", a run of NOPs as "NOP * n", and
//     bytes that hold no whole instruction as BYTES with the listing's text
//     of what they begin;
//   - an empty line after each END, RETURN and RETURN INTERRUPT;
//   - at the end, a cross-reference of the subroutines, interrupt routines,
//     tables, cells, ports and system variables, as remarks.
std::string annotated_listing(ImageView image, const Analysis& analysis,
                              const Annotations& annotations);

// The JSON document of the analysis (see docs/listing.schema.json).
std::string json_listing(ImageView image, const Analysis& analysis, const Annotations& annotations);

}  // namespace meldor
