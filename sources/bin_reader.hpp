// The binary program file: four zero bytes, then the program bytes.
#pragma once

#include "sources/source.hpp"

namespace meldor {

SourceResult read_bin_file(const OpenedFile& file, Screen& screen);

}  // namespace meldor
