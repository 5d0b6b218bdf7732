/*
 * Turns decimal text into integers without floating point. A state machine takes one character at
 * a time and keeps the first significant digits and the place of the decimal point; rounding waits
 * until the value is asked for. Fields are then narrowed to 16 bits, and whole lines are cut by
 * FieldReader, whose batches are only collected here. A scanner serves one number, so the next one
 * needs a fresh scanner.
 */
#include "sources/text_numbers.hpp"

#include <limits>

namespace meldor {

namespace {

// Far beyond any count a caller accepts, and far from overflow.
constexpr std::int64_t saturation = std::int64_t{1} << 40;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Both operands stay within the saturation bound, so the plain sum cannot overflow before it is
// clamped.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  const std::int64_t sum = a + b;
  return sum > saturation ? saturation : (sum < -saturation ? -saturation : sum);
}

}  // namespace

// For 12.5 this leaves the digits 1, 2, 5 and point_ 2; for 0.05 the digit 5 and point_ -1.
void NumberScanner::add_digit(int digit, bool in_fraction) {
  has_digits_ = true;
  if (digit_count_ == 0 && digit == 0) {
    // A leading zero: it moves the point only behind the decimal point.
    if (in_fraction) {
      point_ = saturating_add(point_, -1);
    }
    return;
  }
  // Counted even for a digit that is no longer kept, or a long number would lose magnitude.
  if (!in_fraction) {
    point_ = saturating_add(point_, 1);
  }
  if (digit_count_ < kept_digits) {
    digits_[digit_count_++] = static_cast<std::uint8_t>(digit);
  } else if (digit != 0) {
    dropped_nonzero_ = true;
  }
}

void NumberScanner::feed(char c) {
  switch (state_) {
    case State::leading:
      if (c == ' ' || c == '\t' || c == '\n') {
        return;
      }
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        state_ = State::sign;
        return;
      }
      // A number must begin with a digit here: ".5" ends at once and counts as 0.
      [[fallthrough]];
    case State::sign:
      if (is_digit(c)) {
        add_digit(c - '0', false);
        state_ = State::integer;
      } else {
        state_ = State::ended;
      }
      return;
    case State::integer:
      if (is_digit(c)) {
        add_digit(c - '0', false);
        return;
      }
      if (c == '.') {
        state_ = State::point;
        return;
      }
      [[fallthrough]];
    case State::point:
    case State::fraction:
      if (is_digit(c)) {
        add_digit(c - '0', true);
        state_ = State::fraction;
      } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        state_ = State::exponent_letter;
      } else {
        state_ = State::ended;
      }
      return;
    case State::exponent_letter:
      if (c == '+' || c == '-') {
        exponent_negative_ = c == '-';
        state_ = State::exponent_sign;
        return;
      }
      [[fallthrough]];
    case State::exponent_sign:
    case State::exponent_digits:
      if (is_digit(c)) {
        has_exponent_digits_ = true;
        // Clamped before the digit is added, so an exponent of any length cannot overflow.
        exponent_ =
            saturating_add(exponent_ * 10 > saturation ? saturation : exponent_ * 10, c - '0');
        state_ = State::exponent_digits;
      } else {
        state_ = State::ended;
      }
      return;
    case State::ended: return;
  }
}

void NumberScanner::feed(std::string_view text) {
  for (const char c : text) {
    if (ended()) {
      return;
    }
    feed(c);
  }
}

std::optional<std::int64_t> NumberScanner::rounded_value() const {
  if (!has_digits_ || digit_count_ == 0) {
    return 0;  // no number, or a number that is zero
  }
  // An exponent letter without digits is not part of the number.
  const std::int64_t exponent =
      has_exponent_digits_ ? (exponent_negative_ ? -exponent_ : exponent_) : 0;
  const std::int64_t point = saturating_add(point_, exponent);
  // The first kept digit is not zero, so a point beyond 10 settles the size; it also limits the
  // loop below to ten turns.
  if (point > 10) {
    return std::nullopt;  // at least 10^10
  }
  // Integer part: the digits in front of the point; then the first digit
  // behind it and whether any later digit is not zero.
  const auto digit_at = [this](std::int64_t index) -> int {
    return index >= 0 && index < digit_count_ ? digits_[index] : 0;
  };
  std::int64_t integer = 0;
  // Places behind the kept digits read as 0: 5E3 has one digit and point 4, which gives 5000.
  for (std::int64_t i = 0; i < point; ++i) {
    integer = integer * 10 + digit_at(i);
  }
  int first_behind = 0;
  bool later_nonzero = dropped_nonzero_;
  if (point >= 0) {
    first_behind = digit_at(point);
    for (std::int64_t i = point + 1; i < digit_count_; ++i) {
      later_nonzero = later_nonzero || digits_[i] != 0;
    }
  } else {
    later_nonzero = true;  // below 0.1 but not zero
  }
  // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, but 2.51 gives 3.
  if (first_behind > 5 || (first_behind == 5 && later_nonzero) ||
      (first_behind == 5 && integer % 2 == 1)) {
    ++integer;
  }
  // Rounding up can still reach the limit, as 9999999999.5 does.
  if (integer >= 10'000'000'000) {
    return std::nullopt;
  }
  return negative_ ? -integer : integer;
}

FieldValue to_int16(std::optional<std::int64_t> value) {
  if (!value || *value < std::numeric_limits<std::int16_t>::min() ||
      *value > std::numeric_limits<std::int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(*value);
}

FieldValue field_value(std::string_view text) {
  NumberScanner scanner;
  scanner.feed(text);
  return to_int16(scanner.rounded_value());
}

std::vector<FieldValue> split_fields(std::string_view line) {
  std::vector<FieldValue> values;
  const auto collect = [&values](const FieldBatch& batch) {
    // The batch only views the reader's buffer, which is filled again later, so the values are
    // copied now.
    values.insert(values.end(), batch.values.begin(), batch.values.end());
    if (batch.then_out_of_range) {
      // An empty entry keeps the later fields in their places.
      values.emplace_back();
    }
    return true;
  };
  FieldReader reader;
  reader.feed(line, collect);
  // Hands on the last field, which feed() holds back because more of it might follow.
  reader.end_line(collect);
  return values;
}

}  // namespace meldor
