/*
 * Turns two environment settings into the listing style and the info file's name; the overloads
 * without a parameter read the process environment through getenv.
 */
#include "platform/listing_style.hpp"

#include <cctype>
#include <cstdlib>
#include <string>

namespace meldor {

ListingStyle listing_style(const EnvironmentLookup& environment) {
  std::string style = setting("MELDOR_LISTING", environment);
  for (char& c : style) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char first.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (style.empty()) {
    return ListingStyle::exact;
  }
  if (style == "annotated") {
    return ListingStyle::annotated;
  }
  return style == "json" ? ListingStyle::json : ListingStyle::unknown;
}

std::string info_file_name(const EnvironmentLookup& environment) {
  return setting("MELDOR_INFO", environment);
}

std::string info_file_name() {
  return info_file_name([](const char* name) { return std::getenv(name); });
}

ListingStyle listing_style() {
  return listing_style([](const char* name) { return std::getenv(name); });
}

}  // namespace meldor
