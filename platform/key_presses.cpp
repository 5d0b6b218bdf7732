/*
 * Splits the first key press off a block of terminal bytes and reports its length, so that a
 * caller can drop those bytes and parse the rest; empty input gives code 0 and length 0.
 */
#include "platform/key_presses.hpp"

#include <algorithm>

namespace meldor {

std::pair<int, std::size_t> first_key_press(std::string_view bytes) {
  if (bytes.empty()) {
    return {};
  }
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first != escape_key) {
    return {first, 1};
  }
  if (bytes.size() >= 2 && bytes[1] == 'O') {
    return {sequence_key, std::min<std::size_t>(3, bytes.size())};
  }
  if (bytes.size() >= 2 && bytes[1] == '[') {
    // Parameter and intermediate bytes, then one final byte.
    std::size_t end = 2;
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
           static_cast<unsigned char>(bytes[end]) <= 0x3F) {
      ++end;
    }
    // Counts the final byte, but never beyond the input: ESC [ 1 ; 5 C takes all 6 bytes, a
    // cut-off ESC [ 1 takes 3.
    return {sequence_key, std::min(end + 1, bytes.size())};
  }
  return {escape_key, 1};
}

}  // namespace meldor
