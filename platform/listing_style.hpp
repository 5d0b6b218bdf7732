// Which listing a run writes: asked for in the environment, the same on
// every host.
#pragma once

#include <string>

#include "platform/port_names.hpp"

namespace meldor {

enum class ListingStyle {
  exact,      // the listing, one line per instruction
  annotated,  // the analysed program with names, tables and a cross-reference
  json,       // the analysed program as a JSON document
  unknown,    // a value that names none of them
};

// MELDOR_LISTING=annotated or json asks for those listings; unset or empty,
// the variable leaves the exact one. Blanks around the value and the case
// of its letters do not count (`set MELDOR_LISTING=json && meldor PROG`
// leaves a blank behind).
ListingStyle listing_style(const EnvironmentLookup& environment);
ListingStyle listing_style();

// MELDOR_INFO names the info file of those listings; the blanks around the
// name do not count. Empty when it is unset or empty.
std::string info_file_name(const EnvironmentLookup& environment);
std::string info_file_name();

}  // namespace meldor
