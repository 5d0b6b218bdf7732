// Key presses in the bytes a terminal sends: plain code, no host calls.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace meldor {

// The key code of Esc.
inline constexpr int escape_key = 27;
// The code that stands for a key which sent an escape sequence (a cursor or
// function key); such a key is never Esc.
inline constexpr int sequence_key = 256;

// Parses the key press at the start of `bytes` (bytes that arrived
// together): its code and how many bytes it took. ESC followed by "[" or
// "O" and the rest of a sequence is one sequence key; ESC followed by
// anything else (another ESC, another key) or by nothing is Esc.
std::pair<int, std::size_t> first_key_press(std::string_view bytes);

}  // namespace meldor
