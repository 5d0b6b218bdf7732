// The binary program file: four zero bytes, then the program bytes.
#pragma once

#include "sources/source.hpp"

namespace meldor {

// The most program bytes an image holds (a 16-bit signed count).
inline constexpr std::uint64_t max_program_bytes = 32767;

SourceResult read_bin_file(const OpenedFile& file, Screen& screen);

}  // namespace meldor
