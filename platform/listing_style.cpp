#include "platform/listing_style.hpp"

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

namespace meldor {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string trimmed_lower_case(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_blank(text.back())) {
    text.remove_suffix(1);
  }
  std::string lower(text);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

}  // namespace

ListingStyle listing_style(const EnvironmentLookup& environment) {
  const char* value = environment("MELDOR_LISTING");
  if (value == nullptr) {
    return ListingStyle::exact;
  }
  const std::string style = trimmed_lower_case(value);
  if (style.empty()) {
    return ListingStyle::exact;
  }
  if (style == "annotated") {
    return ListingStyle::annotated;
  }
  return style == "json" ? ListingStyle::json : ListingStyle::unknown;
}

ListingStyle listing_style() {
  return listing_style([](const char* name) { return std::getenv(name); });
}

}  // namespace meldor
