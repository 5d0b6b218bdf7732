#include "platform/status_style.hpp"

#include <cstdlib>
#include <string_view>

namespace meldor {

StatusStyle status_style(const EnvironmentLookup& environment) {
  const char* value = environment("MELDOR_STATUS");
  return value != nullptr && std::string_view(value) == "strict" ? StatusStyle::strict
                                                                 : StatusStyle::plain;
}

StatusStyle status_style() {
  return status_style([](const char* name) { return std::getenv(name); });
}

}  // namespace meldor
