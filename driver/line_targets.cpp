#include "driver/line_targets.hpp"

#include <array>
#include <optional>

#include "decoder/decode_token.hpp"

namespace meldor {

namespace {

// Where the address and the four byte slots of a line begin.
constexpr std::size_t address_digits = 4;
constexpr std::array<std::size_t, 4> slot_columns = {6, 9, 12, 15};

std::optional<unsigned> hex_value(std::string_view digits) {
  unsigned value = 0;
  for (const char digit : digits) {
    value <<= 4U;
    if (digit >= '0' && digit <= '9') {
      value |= static_cast<unsigned>(digit - '0');
    } else if (digit >= 'a' && digit <= 'f') {
      value |= static_cast<unsigned>(digit - 'a' + 10);
    } else {
      return std::nullopt;
    }
  }
  return value;
}

// Whether the fixed piece in front of an address marker writes it as a hex
// number of the machine ("SYS &h"): an address of the controller's memory,
// not of the program.
bool is_machine_address(const Piece& piece) {
  return piece.size >= 2 && piece.bytes.at(piece.size - 2U) == '&' &&
         piece.bytes.at(piece.size - 1U) == 'h';
}

}  // namespace

void LineTargets::clear() {
  head_size_ = 0;
  words_.clear();
}

void LineTargets::feed(std::string_view bytes) {
  for (const char byte : bytes) {
    if (byte == '\n') {
      take_line();
      head_size_ = 0;
    } else if (head_size_ < frame_width) {
      head_.at(head_size_++) = byte;
    }
  }
}

void LineTargets::take_line() {
  const std::string_view line(head_.data(), head_size_);
  if (line.size() < frame_width) {
    return;  // a separator line
  }
  const std::optional<unsigned> address = hex_value(line.substr(0, address_digits));
  if (!address) {
    return;
  }
  words_.push_back(*address);
  const std::size_t count_at = words_.size();
  words_.push_back(0);

  // The instruction's bytes as far as the slots show them; ".." in the last
  // slot stands for an instruction of more than four bytes, which has no
  // address operand.
  std::array<std::uint8_t, 4> bytes{};
  std::size_t length = 0;
  for (const std::size_t column : slot_columns) {
    const std::optional<unsigned> byte = hex_value(line.substr(column, 2));
    if (!byte) {
      break;
    }
    bytes.at(length++) = static_cast<std::uint8_t>(*byte);
  }
  if (length == 0 || line.substr(slot_columns[3], 2) == "..") {
    return;
  }
  const Instruction instruction = decode_instruction(ImageView(bytes.data(), length), 0);
  std::size_t value = 0;
  const Form& form = *instruction.form;
  for (std::size_t i = 0; i < form.count; ++i) {
    const Form::Step& step = form.steps.at(i);
    switch (step.marker) {
      case Marker::none:
      case Marker::inline_text: break;
      case Marker::address:
        if (!is_machine_address(step.piece)) {
          words_.push_back(instruction.values.at(value));
          ++words_[count_at];
        }
        ++value;
        break;
      case Marker::address_or_off:
        if (instruction.values.at(value) != 0) {
          words_.push_back(instruction.values.at(value));
          ++words_[count_at];
        }
        ++value;
        break;
      default: ++value; break;
    }
  }
}

}  // namespace meldor
