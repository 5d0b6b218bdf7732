// Which exit status a run gets when it ends with one of its messages instead
// of a listing: asked for in the environment, the same on every host.
#pragma once

#include "platform/port_names.hpp"

namespace meldor {

enum class StatusStyle {
  plain,   // 0, as after a complete listing
  strict,  // 2, so that a script tells the two apart
};

// The status of a run that ends with one of its messages (a missing or bad
// file, no answer, a broken transfer, a break) in the strict style.
inline constexpr int message_end_status = 2;

// MELDOR_STATUS=strict asks for the strict style; any other value, or none,
// leaves the plain one.
StatusStyle status_style(const EnvironmentLookup& environment);
StatusStyle status_style();

}  // namespace meldor
