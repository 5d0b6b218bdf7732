// Which exit status a run gets when it ends with one of its messages instead
// of a listing: asked for in the environment, the same on every host.
#pragma once

#include <string>

#include "platform/port_names.hpp"

namespace meldor {

enum class StatusStyle {
  plain,   // 0, as after a complete listing
  strict,  // 2, so that a script tells the two apart
};

// The status of a run that ends with one of its messages (a missing or bad
// file, no answer, a broken transfer, a break) in the strict style.
inline constexpr int message_end_status = 2;

// MELDOR_STATUS=strict asks for the strict style, in any case and with any
// blanks around it (`set MELDOR_STATUS=strict && meldor ...` in cmd leaves
// one behind); any other value, or none, leaves the plain one.
StatusStyle status_style(const EnvironmentLookup& environment);
StatusStyle status_style();

// For a value of MELDOR_STATUS that asks for nothing (a typing error), the
// line, without "meldor: " in front, that names the value it knows; empty
// when it is unset, empty or strict.
std::string status_style_notice(const EnvironmentLookup& environment);
std::string status_style_notice();

}  // namespace meldor
