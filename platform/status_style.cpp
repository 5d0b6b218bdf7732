/*
 * Derives the exit status style, and a notice for an unknown value, from one environment variable;
 * the overloads without a parameter look it up in the process environment.
 */
#include "platform/status_style.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace meldor {

namespace {

constexpr const char* variable = "MELDOR_STATUS";

bool is_strict(std::string_view value) {
  constexpr std::string_view strict = "strict";
  // Both ranges are given with their ends, so a different length fails too: "STRICT" matches,
  // "stric" and "strictly" do not. Blanks are not skipped here and must be gone from the value
  // before.
  return std::equal(value.begin(), value.end(), strict.begin(), strict.end(), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a + 32) : a) == b;
  });
}

const char* from_process(const char* name) { return std::getenv(name); }

}  // namespace

StatusStyle status_style(const EnvironmentLookup& environment) {
  return is_strict(setting(variable, environment)) ? StatusStyle::strict : StatusStyle::plain;
}

StatusStyle status_style() { return status_style(from_process); }

std::string status_style_notice(const EnvironmentLookup& environment) {
  const std::string value = setting(variable, environment);
  if (value.empty() || is_strict(value)) {
    return {};
  }
  return std::string(variable) + " kennt nur den Wert strict, nicht " + value;
}

std::string status_style_notice() { return status_style_notice(from_process); }

}  // namespace meldor
