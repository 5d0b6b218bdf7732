#include "driver/line_targets.hpp"

#include "decoder/decode_token.hpp"

namespace meldor {

namespace {

// Where the four byte slots of a line begin; the address is in front.
constexpr std::array<std::size_t, 4> slot_columns = {6, 9, 12, 15};

// The value of the lower-case hex digits `digits`; -1 when one is none.
int hex_value(const char* digits, std::size_t count) {
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char digit = digits[i];
    int nibble = -1;
    if (digit >= '0' && digit <= '9') {
      nibble = digit - '0';
    } else if (digit >= 'a' && digit <= 'f') {
      nibble = digit - 'a' + 10;
    }
    if (nibble < 0) {
      return -1;
    }
    value = value * 16 + nibble;
  }
  return value;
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
      head_[head_size_++] = byte;
    }
  }
}

void LineTargets::take_line() {
  const int address = hex_value(head_.data(), 4);
  if (head_size_ < frame_width || address < 0) {
    return;  // a separator line
  }
  words_.push_back(static_cast<std::uint32_t>(address));
  const std::size_t count_at = words_.size();
  words_.push_back(0);

  // The instruction's bytes as far as the slots show them; ".." in the last
  // slot stands for an instruction of more than four bytes, which has no
  // address operand.
  std::array<std::uint8_t, 4> bytes{};
  std::size_t length = 0;
  for (const std::size_t column : slot_columns) {
    const int byte = hex_value(&head_[column], 2);
    if (byte < 0) {
      break;
    }
    bytes[length++] = static_cast<std::uint8_t>(byte);
  }
  if (length == 0 || head_[slot_columns[3]] == '.') {
    return;
  }
  const Instruction instruction = decode_instruction(ImageView(bytes.data(), length), 0);
  // A program address: not the controller's memory (SYS), and not the 0
  // that switches the interrupt routine off.
  const TargetKind target = instruction.meaning().target;
  if (instruction.has_address() && target != TargetKind::machine &&
      !(target == TargetKind::interrupt && instruction.address() == 0)) {
    words_.push_back(instruction.address());
    ++words_[count_at];
  }
}

}  // namespace meldor
