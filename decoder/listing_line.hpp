// Writing the listing line of a decoded instruction from its form: copies
// of the form's fixed texts and small table lookups. Defined here, inline,
// because the listing's loop writes one line for each instruction.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decoder/decode_instruction.hpp"
#include "decoder/form.hpp"
#include "decoder/operands.hpp"

namespace meldor {

// The room that the line of `instruction` needs: each fixed text and each
// operand's text is written by a copy of its whole capacity.
inline std::size_t line_room(const Instruction& instruction) {
  constexpr std::size_t operand_text = 16;  // a byte text; an address or a word takes less
  return decltype(Form::head)::capacity +
         Form::operand_places * (operand_text + decltype(Operand::after)::capacity) +
         inline_text_room(instruction.text.size());
}

namespace line_frames {

// What of the byte slots' twelve characters ("xx xx xx xx ") an
// instruction of a length keeps of its bytes' hex digits, and what covers
// the rest: blanks, and ".." in the last slot of an instruction of more than
// four bytes.
struct SlotMask {
  std::uint64_t keep_low = 0;  // the first eight characters
  std::uint64_t fill_low = 0;
  std::uint64_t keep_high = 0;  // the last four
  std::uint64_t fill_high = 0;
};

constexpr SlotMask slot_mask(std::size_t shown, bool dots) {
  std::array<std::uint64_t, 12> keep{};
  std::array<char, 12> fill{};
  fill.fill(' ');
  for (std::size_t slot = 0; slot < 4; ++slot) {
    for (std::size_t i = 0; i < 2; ++i) {
      if (slot < shown) {
        keep.at(3 * slot + i) = 0xFF;
        fill.at(3 * slot + i) = 0;
      } else if (dots) {
        fill.at(3 * slot + i) = '.';
      }
    }
  }
  SlotMask mask;
  for (unsigned i = 0; i < 12; ++i) {
    const auto c = static_cast<unsigned char>(fill.at(i));
    if (i < 8) {
      mask.keep_low |= text_words::at_place(keep.at(i), i, 1);
      mask.fill_low |= text_words::at_place(c, i, 1);
    } else {
      mask.keep_high |= text_words::at_place(keep.at(i), i - 8, 1);
      mask.fill_high |= text_words::at_place(c, i - 8, 1);
    }
  }
  return mask;
}

// By the instruction's length, 1 to 4, and more.
inline constexpr std::array<SlotMask, 5> slot_masks = {slot_mask(1, false), slot_mask(2, false),
                                                       slot_mask(3, false), slot_mask(4, false),
                                                       slot_mask(3, true)};

}  // namespace line_frames

// Fills in the frame at the start of `line`: the address, the last four hex
// digits of the instruction's start, and the byte slots. All four slots
// get their byte's digits, and the slots past the instruction's end are
// then covered, without a branch on its length.
inline void put_line_frame(char* line, const Instruction& instruction) {
  using text_words::pair_at;
  put_address(line, static_cast<std::uint16_t>(instruction.start));
  const auto pair = [&instruction](std::size_t place) {
    return &hex_pairs[2 * std::size_t{instruction.byte(place)}];
  };
  const std::uint64_t low = pair_at(pair(0), 0) | pair_at(pair(1), 3) | pair_at(pair(2), 6);
  const std::uint64_t high = pair_at(pair(3), 1);
  const line_frames::SlotMask& mask =
      line_frames::slot_masks[std::min<Position>(instruction.length(), 5) - 1];
  const std::uint64_t slots_low = (low & mask.keep_low) | mask.fill_low;
  const std::uint64_t slots_high = (high & mask.keep_high) | mask.fill_high;
  constexpr std::size_t slots = 6;
  std::memcpy(line + slots, &slots_low, 8);
  std::memcpy(line + slots + 8, &slots_high, 4);
}

// Writes the operand's text for `value` (or `text`), then the fixed text
// behind it.
inline char* put_operand(char* at, const Operand& operand, std::uint16_t value,
                         std::span<const std::uint8_t> text) {
  // Most operand places, the unused ones among them, show a byte text.
  if (operand.marker <= Marker::on_off) {
    at = put_byte_text(at, operand.first_text + std::min<unsigned>(value, operand.last_value));
  } else if (operand.marker == Marker::word_constant) {
    at = put_word_constant(at, value);
  } else if (operand.marker == Marker::inline_text) {
    at = put_inline_text(at, text);
  } else if (value == 0 && operand.marker == Marker::address_or_off) {
    at = put_text(at, "OFF");
  } else {
    at = put_address(at, value);
  }
  return operand.after.put(at);
}

// Writes the listing line of `instruction` at `line`, where there is
// line_room() of room: the frame, the text and the line end, and behind
// an instruction that ends a routine the separator line. Returns its end.
inline char* put_listing_line(char* line, const Instruction& instruction) {
  const Form& form = *instruction.form;
  char* at = form.head.put(line);
  put_line_frame(line, instruction);
  at = put_operand(at, form.operands[0], instruction.values[0], instruction.text);
  // Seldom a second operand.
  if (form.operand_count > 1) {
    at = put_operand(at, form.operands[1], instruction.values[1], instruction.text);
  }
  return at;
}

}  // namespace meldor
