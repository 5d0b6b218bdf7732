// The files a program is written into: the binary program file, CODE.TXT
// and the DAT file, each as a whole, from the program's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace meldor::assembly {

// The most bytes a program holds.
inline constexpr std::size_t longest_program = 32767;

enum class ProgramFormat : std::uint8_t {
  bin,       // four zero bytes, then the program
  code_txt,  // one line: each value followed by one blank, then CR LF
  dat,       // CCTRL-BASIC, the count, lines of 32 values, CR LF
};

// Whether `a` and `b` are the same name, letters in any case.
bool same_ignoring_case(std::string_view a, std::string_view b);

// The format that the file name `name` picks: an extension .BIN gives the
// binary file, the name CODE.TXT the CODE.TXT file (both in any case, in
// any folder), any other name the DAT file.
ProgramFormat format_of_file_name(std::string_view name);

// The file of `program` in `format`.
std::string program_file(std::span<const std::uint8_t> program, ProgramFormat format);

// `name` with its extension (from the last dot of its last part on) made
// .DAT, or .DAT added when it has none.
std::string dat_file_name(std::string_view name);

}  // namespace meldor::assembly
