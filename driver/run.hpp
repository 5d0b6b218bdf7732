// One run of the program, from the argument text to the end.
#pragma once

#include <string_view>

#include "driver/listing.hpp"
#include "platform/host.hpp"

namespace meldor {

// Runs the program on `argument` (the argument text) and returns the exit
// status of the end the program makes itself: 0, or in the host's strict
// style 2 when the run ends with one of its messages instead of a listing.
// Failures of the host leave as HostFailure.
// The plain listing's instructions also go to `observer`, when there is one.
int run_meldor(std::string_view argument, Host& host, InstructionObserver* observer = nullptr);

// Runs the program on the file `full_name` that the user picked rather than
// typed (the web page): the name is taken as it is, without completion, and
// is never a port digit, so a file named 1 or PROG is listed as the file it
// is. Its extension chooses the reader as on the command line. The listing
// is the plain one, whatever the host's listing style: the page has the
// analysed listings made by entries of its own.
int run_meldor_on_file(std::string_view full_name, Host& host,
                       InstructionObserver* observer = nullptr);

// Uploads the program from the controller on port `port` (1 to 4) for the
// web page, as the argument of that digit does, and writes its plain
// listing like run_meldor_on_file.
int run_meldor_upload(int port, Host& host, InstructionObserver* observer = nullptr);

}  // namespace meldor
