// Decimal numbers in text, as the DAT and CODE.TXT files and the controller's
// count line write them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "sources/short_fields.hpp"

namespace meldor {

// Reads the number with which a text begins, one character at a time and in
// constant memory, however long the text: leading blanks, tabs and line feeds
// are skipped; then an optional sign, digits, optionally a decimal point and
// further digits, optionally an exponent (E, e, D or d, an optional sign,
// digits). The first character that cannot continue the number ends it and
// everything behind it is ignored. Forms such as &H10 are not numbers here:
// the files this program reads never hold them.
class NumberScanner {
 public:
  void feed(char c);
  void feed(std::string_view text);
  // True once a character has ended the number; later ones change nothing.
  [[nodiscard]] bool ended() const { return state_ == State::ended; }
  // The number rounded to the nearest integer, halves to the even one; 0 when
  // no number began. Nothing when its magnitude is 10^10 or more.
  [[nodiscard]] std::optional<std::int64_t> rounded_value() const;

 private:
  enum class State {
    leading,
    sign,
    integer,
    point,
    fraction,
    exponent_letter,
    exponent_sign,
    exponent_digits,
    ended
  };
  static constexpr int kept_digits = 12;
  void add_digit(int digit, bool in_fraction);

  State state_ = State::leading;
  bool negative_ = false;
  bool has_digits_ = false;
  // Significant digits (leading zeros dropped), the first `kept_digits` of
  // them; `dropped_nonzero_` tells whether a later one was not zero.
  std::uint8_t digits_[kept_digits] = {};
  int digit_count_ = 0;
  bool dropped_nonzero_ = false;
  // The value is 0.d1d2d3... times 10^point_, before the exponent.
  std::int64_t point_ = 0;
  bool exponent_negative_ = false;
  std::int64_t exponent_ = 0;
  bool has_exponent_digits_ = false;
};

// The value of `text` as a 16-bit signed number; nothing when the rounded
// number lies outside -32768 to 32767.
std::optional<std::int16_t> field_value(std::string_view text);

// Cuts a line at every blank and yields the value of each field in order;
// blanks at both ends of the line are dropped first, an empty line is one
// empty field. Fed in pieces, in constant memory: a field's value is
// computed as its characters arrive.
class FieldSplitter {
 public:
  // `on_field` gets each field's value (nothing when out of range) and
  // returns false to stop; feeding then does nothing more.
  template <typename OnField>
  bool feed(std::string_view piece, OnField&& on_field) {
    return feed(piece, on_field, [&on_field](std::span<const std::uint16_t> values) {
      for (const std::uint16_t value : values) {
        if (!on_field(std::optional<std::int16_t>(static_cast<std::int16_t>(value)))) {
          return false;
        }
      }
      return true;
    });
  }
  // As feed() with `on_field` alone, but the values of most short fields
  // (one to three digits, so 0 to 999) come to `on_short_fields` instead,
  // several at a time, in the order of the fields; it returns false to
  // stop, and the values behind the one where it stopped then count as never
  // given.
  template <typename OnField, typename OnShortFields>
  bool feed(std::string_view piece, OnField&& on_field, OnShortFields&& on_short_fields);
  // Ends the line and yields its last field; then ready for the next line.
  template <typename OnField>
  bool end_line(OnField&& on_field);

 private:
  // A field of at most nine digits, as the files hold them, is summed up
  // here; the first other character hands it to the scanner.
  static constexpr int plain_digit_limit = 9;
  void leave_plain_digits();
  // Yields the fields of plain digits from `at` on, each with one blank and
  // a further non-blank character behind it; returns where the first other
  // field begins (`at` when none was taken).
  template <typename OnField, typename OnShortFields>
  const char* take_plain_fields(const char* at, const char* end, OnField& on_field,
                                OnShortFields& on_short_fields);
  [[nodiscard]] std::optional<std::int16_t> field_value_now() const {
    // Nine digits at most: never negative, and only too large for 16 bits.
    if (plain_) {
      return plain_value_ <= 32767
                 ? std::optional<std::int16_t>(static_cast<std::int16_t>(plain_value_))
                 : std::nullopt;
    }
    return scanned_field_value();
  }
  [[nodiscard]] std::optional<std::int16_t> scanned_field_value() const;

  bool seen_field_ = false;      // a non-blank character has come
  std::uint64_t blank_run_ = 0;  // blanks since the last non-blank
  bool plain_ = true;            // the field so far holds digits only
  int plain_digits_ = 0;
  std::int64_t plain_value_ = 0;
  NumberScanner field_;
  bool stopped_ = false;
};

// The values of a line whose blanks at both ends have been removed.
std::vector<std::optional<std::int16_t>> split_fields(std::string_view line);

// The values of a line as nearly every line of the files holds them: fields
// of one to three digits, one blank between each two, perhaps blanks at the
// line's ends. Writes the low eight bits of each value to `out`, at most
// `room` of them, and returns how many it wrote: those of split_fields for
// such a line. Returns 0 for any other line (an empty one, another
// character, more values than room); what it wrote then means nothing.
std::size_t read_short_fields(std::string_view line, std::uint8_t* out, std::size_t room);

// ---------------------------------------------------------------------------

std::optional<std::int16_t> to_int16(std::optional<std::int64_t> value);

// The value of a digit character; above 9 for any other character.
inline unsigned digit_value(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
}

template <typename OnField, typename OnShortFields>
bool FieldSplitter::feed(std::string_view piece, OnField&& on_field,
                         OnShortFields&& on_short_fields) {
  const char* at = piece.data();
  const char* const end = at + piece.size();
  while (at < end && !stopped_) {
    // The common case, taken in a loop of its own: with nothing pending,
    // fields of plain digits that one blank and a further field follow.
    if (blank_run_ == 0 && plain_ && plain_digits_ == 0) {
      const char* const taken = take_plain_fields(at, end, on_field, on_short_fields);
      if (taken != at) {
        at = taken;
        continue;
      }
    }
    if (*at == ' ') {
      const char* blanks_end = at;
      while (blanks_end < end && *blanks_end == ' ') {
        ++blanks_end;
      }
      if (seen_field_) {
        blank_run_ += static_cast<std::uint64_t>(blanks_end - at);
      }
      at = blanks_end;
      continue;
    }
    if (blank_run_ > 0) {
      // The field before the blanks ends, and each further blank stands
      // behind an empty field.
      stopped_ = !on_field(field_value_now());
      for (std::uint64_t i = 1; i < blank_run_ && !stopped_; ++i) {
        stopped_ = !on_field(std::optional<std::int16_t>{0});
      }
      blank_run_ = 0;
      if (!plain_) {
        field_ = NumberScanner{};
      }
      plain_ = true;
      plain_digits_ = 0;
      plain_value_ = 0;
      if (stopped_) {
        break;
      }
      continue;  // the next field may be one for the loop of plain fields
    }
    seen_field_ = true;
    if (plain_) {
      int digits = plain_digits_;
      std::int64_t value = plain_value_;
      while (at < end && digits < plain_digit_limit) {
        const unsigned digit = digit_value(*at);
        if (digit > 9) {
          break;
        }
        value = value * 10 + digit;
        ++digits;
        ++at;
      }
      plain_digits_ = digits;
      plain_value_ = value;
      if (at == end || *at == ' ') {
        continue;
      }
      leave_plain_digits();
    }
    while (at < end && *at != ' ') {
      if (!field_.ended()) {
        field_.feed(*at);
      }
      ++at;
    }
  }
  return !stopped_;
}

template <typename OnField, typename OnShortFields>
const char* FieldSplitter::take_plain_fields(const char* at, const char* const end,
                                             OnField& on_field, OnShortFields& on_short_fields) {
  for (;;) {
    // Nearly every field: one to three digits, the blank and the next field.
    // Its bytes are tested one by one, without the counting loop below, and
    // the values are gathered and handed on together.
    std::array<std::uint16_t, 256> short_values;
    std::size_t short_count = 0;
    // Hands the values on once they fill the array; false when told to stop.
    const auto hand_on_when_full = [&]() {
      if (short_count < short_values.size()) {
        return true;
      }
      seen_field_ = true;
      short_count = 0;
      stopped_ = !on_short_fields(std::span<const std::uint16_t>(short_values));
      return !stopped_;
    };
    while (end - at >= 5) {
      // Whole blocks of them in vectors, where the processor has them.
      if (end - at >= 64 && short_values.size() - short_count >= 4) {
        const ShortFieldsTaken taken =
            take_short_fields(std::string_view(at, static_cast<std::size_t>(end - at)), false,
                              short_values.data() + short_count, short_values.size() - short_count);
        at += taken.length;
        short_count += taken.count;
        if (taken.count != 0) {
          if (!hand_on_when_full()) {
            return at;
          }
          continue;
        }
      }
      const unsigned d0 = digit_value(at[0]);
      if (d0 > 9) {
        break;
      }
      std::uint32_t value = d0;
      const char* digits_end = at + 1;
      if (*digits_end != ' ') {
        const unsigned d1 = digit_value(*digits_end);
        if (d1 > 9) {
          break;
        }
        value = value * 10 + d1;
        ++digits_end;
        if (*digits_end != ' ') {
          const unsigned d2 = digit_value(*digits_end);
          if (d2 > 9 || digits_end[1] != ' ') {
            break;
          }
          value = value * 10 + d2;
          ++digits_end;
        }
      }
      if (digits_end[1] == ' ') {
        break;
      }
      at = digits_end + 1;
      short_values[short_count++] = static_cast<std::uint16_t>(value);
      if (!hand_on_when_full()) {
        return at;
      }
    }
    if (short_count != 0) {
      seen_field_ = true;
      if (!on_short_fields(std::span<const std::uint16_t>(short_values.data(), short_count))) {
        stopped_ = true;
        return at;
      }
    }
    // Any other field of plain digits, one at a time.
    if (end - at < 3) {  // a digit, the blank and the next field's first character
      break;
    }
    const char* const digits_limit = end - at > plain_digit_limit ? at + plain_digit_limit : end;
    const char* digits_end = at;
    std::uint32_t value = 0;  // nine digits fit
    while (digits_end < digits_limit) {
      const unsigned digit = digit_value(*digits_end);
      if (digit > 9) {
        break;
      }
      value = value * 10 + digit;
      ++digits_end;
    }
    if (digits_end == at || end - digits_end < 2 || digits_end[0] != ' ' || digits_end[1] == ' ') {
      break;
    }
    seen_field_ = true;
    at = digits_end + 1;
    if (!on_field(value <= 32767 ? std::optional<std::int16_t>(static_cast<std::int16_t>(value))
                                 : std::nullopt)) {
      stopped_ = true;
      break;
    }
  }
  return at;
}

template <typename OnField>
bool FieldSplitter::end_line(OnField&& on_field) {
  if (!stopped_) {
    stopped_ = !on_field(field_value_now());
  }
  const bool go_on = !stopped_;
  *this = FieldSplitter{};
  return go_on;
}

}  // namespace meldor
