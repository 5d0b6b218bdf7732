// Upload of the program stored in a C-Control on a serial port.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sources/source.hpp"

namespace meldor {

// The largest program the controller can hold: with the four zero bytes in
// front of it, the image fills the 16-bit address space exactly.
inline constexpr std::size_t max_uploaded_program_bytes = 65532;
// The longest reply that can be accepted: the count line of the largest
// program ("65532" CR) and its bytes. The identification reply is bounded
// the same way.
inline constexpr std::size_t longest_reply = 6 + max_uploaded_program_bytes;
// A request that the port does not take within this many seconds fails.
inline constexpr double write_deadline = 2;

// Identification request, then program request; each reply is collected
// until the line has been silent for more than 0.75 seconds.
SourceResult upload_from_controller(int port_number, Host& host);

// A reply as it was received.
struct Reply {
  std::string bytes;
  // The reply passed `longest_reply`, or its beginning showed that it
  // cannot be accepted: it was judged at once, without waiting for silence.
  bool refused = false;
};

// Whether the beginning of a reply already shows that it cannot be accepted.
using EarlyVerdict = bool (*)(std::string_view bytes_so_far);

// All bytes that arrive until the line falls silent, at most
// `longest_reply` of them; nothing when Esc ended the run meanwhile.
std::optional<Reply> receive_until_silence(SerialPort& port, Host& host,
                                           EarlyVerdict refuse_early = nullptr);

// Sends `request`, watching the keyboard while the port cannot take it; a
// request not taken within `write_deadline` seconds is a host failure.
// False when Esc ended the run.
bool send_request(SerialPort& port, std::string_view request, Host& host);

// Reads the waiting key; on Esc prints **BREAK** and returns false (the run
// ends), any other key is dropped.
bool check_break_key(Host& host);

// Whether `reply` is a program reply: its count line N CR in plain form,
// N at most `max_uploaded_program_bytes`, and exactly N bytes behind it.
// Gives the program bytes.
std::optional<std::string> program_bytes_of_reply(std::string_view reply);

// Whether the count line at the beginning of a program reply has been read
// and announces more than `max_uploaded_program_bytes`.
bool announces_too_many_bytes(std::string_view reply);

// Whether `reply` identifies a controller: CCTRL-BASIC first, CR last, at
// most `longest_reply` bytes.
bool is_identification_reply(std::string_view reply);

}  // namespace meldor
