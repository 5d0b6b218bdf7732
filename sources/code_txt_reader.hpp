// The CODE.TXT file of C-Control/PLUS: one line of decimal byte values, each
// with one blank.
#pragma once

#include "sources/source.hpp"

namespace meldor {

SourceResult read_code_txt_file(const OpenedFile& file, Screen& screen);

}  // namespace meldor
