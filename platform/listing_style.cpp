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

std::string info_file_name(const EnvironmentLookup& environment) {
  const char* value = environment("MELDOR_INFO");
  std::string_view name = value != nullptr ? value : "";
  while (!name.empty() && is_blank(name.front())) {
    name.remove_prefix(1);
  }
  while (!name.empty() && is_blank(name.back())) {
    name.remove_suffix(1);
  }
  return std::string(name);
}

std::string info_file_name() {
  return info_file_name([](const char* name) { return std::getenv(name); });
}

ListingStyle listing_style() {
  return listing_style([](const char* name) { return std::getenv(name); });
}

}  // namespace meldor
