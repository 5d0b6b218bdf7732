// The DAT file of the DOS C-Control BASIC compiler: the header line
// CCTRL-BASIC, the length line, then code lines of decimal byte values.
#pragma once

#include "sources/source.hpp"

namespace meldor {

SourceResult read_dat_file(const OpenedFile& file, Screen& screen);

}  // namespace meldor
