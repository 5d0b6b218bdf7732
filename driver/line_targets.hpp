// The addresses in the program that the lines of a listing lead to: the
// jumps, calls, table reads and the interrupt routine, for a listing that is
// shown with links between its lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace meldor {

// Takes the listing's bytes as they are written, in pieces of any size, and
// keeps, for each instruction line, its address and the program addresses
// among its operands. A line shows every byte of an instruction of up to
// four bytes, and every instruction with an address operand is one of
// those, so the bytes of the line decide its targets.
class LineTargets {
 public:
  void feed(std::string_view bytes);
  // For each instruction line in order: its address, the number of its
  // targets, and the targets.
  [[nodiscard]] const std::vector<std::uint32_t>& words() const { return words_; }
  void clear();

 private:
  void take_line(std::string_view line);

  std::string partial_;  // the start of a line not yet ended
  std::vector<std::uint32_t> words_;
};

}  // namespace meldor
