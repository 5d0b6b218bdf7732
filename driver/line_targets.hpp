// The addresses in the program that the lines of a listing lead to: the
// jumps, calls, table reads and the interrupt routine, for a listing that is
// shown with links between its lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
  // The first characters of a line, which hold its address and byte slots.
  static constexpr std::size_t frame_width = 18;
  void take_line();

  std::array<char, frame_width> head_{};
  std::size_t head_size_ = 0;
  std::vector<std::uint32_t> words_;
};

}  // namespace meldor
