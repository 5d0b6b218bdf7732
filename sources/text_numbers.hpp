// Decimal numbers in text, as the DAT and CODE.TXT files and the controller's
// count line write them.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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

// A field's value; nothing when its rounded number lies outside -32768 to
// 32767.
using FieldValue = std::optional<std::int16_t>;

// The value of a field's text: the number it begins with, rounded.
FieldValue field_value(std::string_view text);

// A number of NumberScanner as a field's value.
FieldValue to_int16(std::optional<std::int64_t> value);

// Values of fields handed on together: those of `values`, in order, all in
// range; when `then_out_of_range`, the field behind them lies outside
// -32768 to 32767.
struct FieldBatch {
  std::span<const std::int16_t> values;
  bool then_out_of_range = false;
};

// Reads the fields of lines: a line is cut at every blank, after the blanks
// at both of its ends are dropped, and each field's value is that of
// field_value() (an empty line is one empty field, of value 0). Fed in
// pieces, in constant memory.
//
// Nearly every field of the files is one to three digits with one blank
// behind it; those are read 64 characters at a time (take_short_fields),
// every other field character by character by a NumberScanner.
class FieldReader {
 public:
  // Reads the fields of `piece`, the next characters of the line.
  // `on_fields` gets their values in order as FieldBatch, several at a
  // time, and returns false to stop; feeding then does nothing more.
  // Returns false once stopped.
  template <typename OnFields>
  bool feed(std::string_view piece, OnFields&& on_fields);
  // Ends the line and hands on the values left, its last field's among
  // them; then ready for the next line.
  template <typename OnFields>
  bool end_line(OnFields&& on_fields);

 private:
  template <typename OnFields>
  const char* take_short_fields(const char* at, const char* end, OnFields& on_fields);
  template <typename OnFields>
  void put(FieldValue value, OnFields& on_fields) {
    if (!value) {
      hand_on(on_fields, true);
      return;
    }
    values_[count_++] = *value;
    if (count_ == values_.size()) {
      hand_on(on_fields, false);
    }
  }
  template <typename OnFields>
  void hand_on(OnFields& on_fields, bool then_out_of_range) {
    if ((count_ != 0 || then_out_of_range) && !stopped_) {
      stopped_ = !on_fields(
          FieldBatch{std::span<const std::int16_t>(values_.data(), count_), then_out_of_range});
    }
    count_ = 0;
  }
  void end_field() {
    ended_value_ = to_int16(field_.rounded_value());
    field_ = NumberScanner{};
    in_field_ = false;
  }
  bool seen_field_ = false;  // a character other than a blank has come
  bool in_field_ = false;    // the characters of a field are going to field_
  NumberScanner field_;
  // Blanks behind the last field, once it has ended, and its value; each
  // blank beyond the first stands behind an empty field, unless the line
  // ends first.
  std::uint64_t blank_run_ = 0;
  FieldValue ended_value_;
  bool stopped_ = false;
  // Values not yet handed on.
  std::array<std::int16_t, 256> values_{};
  std::size_t count_ = 0;
};

// The values of a line, as FieldReader gives them.
std::vector<FieldValue> split_fields(std::string_view line);

// ---------------------------------------------------------------------------

namespace fields {

// The characters of a 64-character block, one bit each: the blanks, and
// those that are neither blank nor digit.
struct BlockBits {
  std::uint64_t blanks = 0;
  std::uint64_t others = 0;
};

// Eight characters, the first in the lowest byte.
inline std::uint64_t eight_characters(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, 8);
  if constexpr (std::endian::native == std::endian::big) {
    word = __builtin_bswap64(word);
  }
  return word;
}

inline BlockBits bits_of_block(const char* at) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr std::uint64_t high = 0x8080808080808080ULL;
  // The eight top bits of a word gathered into one byte, the first
  // character lowest.
  const auto gather = [](std::uint64_t tops) {
    return ((tops >> 7) * 0x0102040810204080ULL) >> 56;
  };
  BlockBits bits;
  std::array<std::uint64_t, 8> others{};
  std::uint64_t any_other = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    const std::uint64_t word = eight_characters(at + 8 * i);
    // The top bit of each byte says: a blank (its byte xor ' ' is 0), a
    // digit (its byte xor '0' is below 10). No sum carries into the next
    // byte.
    const std::uint64_t to_blank = word ^ (ones * ' ');
    const std::uint64_t blank = ~(((to_blank & low7) + low7) | to_blank) & high;
    const std::uint64_t to_digit = word ^ (ones * '0');
    const std::uint64_t digit = ~(((to_digit & low7) + (ones * (0x80 - 10))) | to_digit) & high;
    bits.blanks |= gather(blank) << (8 * i);
    others.at(i) = ~(blank | digit) & high;
    any_other |= others.at(i);
  }
  if (any_other != 0) {  // seldom: files hold digits and blanks
    for (std::size_t i = 0; i < 8; ++i) {
      bits.others |= gather(others.at(i)) << (8 * i);
    }
  }
  return bits;
}

// The value of the field of `length` (1 to 3) digits at `at`, where four
// characters may be read: the digits, shifted to the top of three bytes,
// are hundreds, tens and ones, with zeros in front of a shorter field.
inline unsigned short_field_value(const char* at, std::size_t length) {
  std::uint32_t four = 0;
  std::memcpy(&four, at, 4);
  if constexpr (std::endian::native == std::endian::big) {
    four = __builtin_bswap32(four);
  }
  // Characters behind the digits may borrow from the bytes above them,
  // which the shift pushes out.
  const std::uint32_t digits = ((four - 0x30303030U) << (8 * (3 - length))) & 0xFFFFFFU;
  return ((digits & 0xFFU) * 10 + ((digits >> 8) & 0xFFU)) * 10 + (digits >> 16);
}

}  // namespace fields

template <typename OnFields>
bool FieldReader::feed(std::string_view piece, OnFields&& on_fields) {
  const char* at = piece.data();
  const char* const end = at + piece.size();
  while (at < end && !stopped_) {
    if (!in_field_ && blank_run_ == 0) {
      at = take_short_fields(at, end, on_fields);
      if (at == end || stopped_) {
        break;
      }
    }
    if (*at == ' ') {
      const char* blanks_end = at;
      while (blanks_end < end && *blanks_end == ' ') {
        ++blanks_end;
      }
      if (in_field_) {
        end_field();
      }
      if (seen_field_) {
        blank_run_ += static_cast<std::uint64_t>(blanks_end - at);
      }
      at = blanks_end;
      continue;
    }
    if (blank_run_ > 0) {
      // A field begins behind blanks: the one before them is whole.
      put(ended_value_, on_fields);
      for (std::uint64_t i = 1; i < blank_run_ && !stopped_; ++i) {
        put(FieldValue{0}, on_fields);
      }
      blank_run_ = 0;
      continue;  // the field may be a short one
    }
    seen_field_ = true;
    in_field_ = true;
    while (at < end && *at != ' ' && !field_.ended()) {
      field_.feed(*at);
      ++at;
    }
    if (field_.ended()) {  // the rest of the field changes nothing
      const void* const blank = std::memchr(at, ' ', static_cast<std::size_t>(end - at));
      at = blank != nullptr ? static_cast<const char*>(blank) : end;
    }
  }
  hand_on(on_fields, false);
  return !stopped_;
}

// Takes the short fields from `at` on, each with its blank, while another
// field follows each. Returns where it stopped: in front of any other
// field, or behind the blank of a short field behind which the piece ends
// or another blank comes; that field has then ended (blank_run_ is 1).
template <typename OnFields>
const char* FieldReader::take_short_fields(const char* at, const char* const end,
                                           OnFields& on_fields) {
  constexpr std::size_t block = 64;
  // The last block: the piece's last characters, then zero digits, which
  // no field taken reaches (the last character counts as trouble below).
  std::array<char, block + 8> last;
  for (;;) {
    const auto left = static_cast<std::size_t>(end - at);
    const char* characters = at;
    if (left <= block) {
      last.fill('0');
      std::memcpy(last.data(), at, left);
      characters = last.data();
    }
    const fields::BlockBits bits = fields::bits_of_block(characters);
    const std::uint64_t blank = bits.blanks;
    const std::uint64_t digit = ~(blank | bits.others);
    // The fields taken here end before the first place where one might
    // not be short: a character neither blank nor digit, four digits in a
    // row, a blank behind a blank (or first), and the block's last
    // character, behind which the next one is not known here.
    const std::uint64_t trouble =
        bits.others | (digit & (digit >> 1) & (digit >> 2) & (digit >> 3)) |
        (blank & (blank >> 1)) | (blank & 1U) | std::uint64_t{1} << (std::min(left, block) - 1);
    std::uint64_t blanks = blank & ((trouble & (~trouble + 1)) - 1);
    // Room for the block's values: at most one for every two characters.
    if (count_ > values_.size() - block / 2) {
      hand_on(on_fields, false);
      if (stopped_) {
        return at;
      }
    }
    std::int16_t* out = values_.data() + count_;
    std::size_t start = 0;
    while (blanks != 0) {
      const auto field_end = static_cast<std::size_t>(std::countr_zero(blanks));
      blanks &= blanks - 1;
      *out++ = static_cast<std::int16_t>(
          fields::short_field_value(characters + start, field_end - start));
      start = field_end + 1;
    }
    count_ = static_cast<std::size_t>(out - values_.data());
    seen_field_ = seen_field_ || start != 0;
    // A short field whose blank the piece's end or another blank follows
    // has ended.
    const std::uint64_t from_start = start < block ? ~std::uint64_t{0} << start : 0;
    const std::uint64_t blanks_behind = blank & from_start;
    if (blanks_behind != 0) {
      const auto field_end = static_cast<std::size_t>(std::countr_zero(blanks_behind));
      const std::size_t length = field_end - start;
      const std::uint64_t field = ((std::uint64_t{1} << length) - 1) << start;
      const bool ends = field_end + 1 == left ||
                        (field_end + 1 < block && ((blank >> (field_end + 1)) & 1U) != 0);
      if (length - 1 < 3 && (digit & field) == field && ends) {
        seen_field_ = true;
        ended_value_ =
            static_cast<std::int16_t>(fields::short_field_value(characters + start, length));
        blank_run_ = 1;
        return at + field_end + 1;
      }
    }
    at += start;
    if (start == 0 || left <= block) {
      return at;
    }
  }
}

template <typename OnFields>
bool FieldReader::end_line(OnFields&& on_fields) {
  if (!stopped_) {
    if (in_field_) {
      end_field();
      put(ended_value_, on_fields);
    } else if (blank_run_ > 0) {
      put(ended_value_, on_fields);  // the blanks at the line's end are dropped
    } else if (!seen_field_) {
      put(FieldValue{0}, on_fields);  // an empty line, or one of blanks alone
    }
    hand_on(on_fields, false);
  }
  const bool go_on = !stopped_;
  seen_field_ = false;
  in_field_ = false;
  field_ = NumberScanner{};
  blank_run_ = 0;
  stopped_ = false;
  return go_on;
}

}  // namespace meldor
