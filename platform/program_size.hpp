// Where a program stands in its image, and how long it may be: what the
// readers of program files, the analysis and the assembler share.
#pragma once

#include <cstddef>

namespace meldor {

// The address of a program's first byte: an image holds four zero bytes in
// front of the program, from the first of which addresses count.
inline constexpr std::size_t program_start = 4;

// The most bytes a program holds (a 16-bit signed count).
inline constexpr std::size_t longest_program = 32767;

}  // namespace meldor
