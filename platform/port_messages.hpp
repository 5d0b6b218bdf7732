// The failures of a serial port that every host words alike, and the lines
// "meldor: ..." by which a host reports a failure at the end of a run.
#pragma once

#include <string_view>

#include "platform/host.hpp"

namespace meldor {

// Behind the port's name: it names a file, a folder or a device that is no
// serial line.
inline constexpr std::string_view not_a_serial_port = ": ist keine serielle Schnittstelle";
// Behind the port's name: another program has it open for itself alone.
inline constexpr std::string_view port_in_use = ": wird von einem anderen Programm benutzt";
// Behind the port's name: it went away while it was open (an adapter pulled
// out, the far side of the line closed).
inline constexpr std::string_view adapter_lost = ": Verbindung zum Adapter verloren";

// Prints "meldor: " and `text` on a line of its own (after a line end when
// the screen's last text did not end its line), and so each line of
// `advice` (lines end at "\n"). Both are texts of the host: on a terminal
// their control characters are shown as "?", so that `text` stays one line.
void report_failure(Screen& screen, bool at_line_start, std::string_view text,
                    std::string_view advice = {});

}  // namespace meldor
