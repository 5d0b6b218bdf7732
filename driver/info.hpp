// The analysis of a listed program with what the user's info file (named
// by MELDOR_INFO) adds to it: names, comments, entries and tables.
#pragma once

#include <optional>

#include "analysis/analysis.hpp"
#include "analysis/listings.hpp"
#include "platform/host.hpp"

namespace meldor {

struct AnalysedProgram {
  Analysis analysis;
  Annotations annotations;
};

// Analyses the prefixed `image`, with the info file of the host when it
// names one. Each problem of the file is a line on the screen; a fatal one
// ends it with nothing, the run then lists nothing. A file that is not
// there, or cannot be read, is a HostFailure.
std::optional<AnalysedProgram> analyse_with_info(ImageView image, Host& host);

// The same with the info file's `text` at hand, under the `name` that its
// problems name; each problem is a line on `screen`.
std::optional<AnalysedProgram> analyse_with_info_text(ImageView image, const std::string& name,
                                                      std::string_view text, Screen& screen);

}  // namespace meldor
