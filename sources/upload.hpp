// Upload of the program stored in a C-Control on a serial port.
#pragma once

#include <optional>
#include <string>

#include "sources/source.hpp"

namespace meldor {

// Identification request, then program request; each reply is collected
// until the line has been silent for more than 0.75 seconds.
SourceResult upload_from_controller(int port_number, Host& host);

// All bytes that arrive until the line falls silent; nothing when Esc ended
// the run meanwhile.
std::optional<std::string> receive_until_silence(SerialPort& port, Host& host);

// Reads the waiting key; on Esc prints **BREAK** and returns false (the run
// ends), any other key is dropped.
bool check_break_key(Host& host);

// Whether `reply` is a program reply: its count line N CR in plain form and
// exactly N bytes behind it. Gives the program bytes.
std::optional<std::string> program_bytes_of_reply(const std::string& reply);

// Whether `reply` identifies a controller: CCTRL-BASIC first, CR last.
bool is_identification_reply(const std::string& reply);

}  // namespace meldor
