// One run of the program, from the argument text to the end.
#pragma once

#include <string_view>

#include "platform/host.hpp"

namespace meldor {

// Runs the program on `argument` (the argument text) and returns the exit
// status of every end the program makes itself: 0. Failures of the host
// leave as HostFailure.
int run_meldor(std::string_view argument, Host& host);

}  // namespace meldor
