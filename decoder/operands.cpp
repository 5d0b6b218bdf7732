#include "decoder/operands.hpp"

#include <array>
#include <cstring>
#include <string_view>

namespace meldor {

namespace {

constexpr std::string_view hex_digits = "0123456789abcdef";

// The decimal digits of 0 to 256, padded to four characters, with their
// count: the numbers that indexes and immediates show.
struct SmallNumber {
  std::array<char, 4> digits{};
  std::size_t size = 0;
};
constexpr std::array<SmallNumber, 257> make_small_numbers() {
  std::array<SmallNumber, 257> numbers{};
  for (std::size_t value = 0; value < numbers.size(); ++value) {
    SmallNumber& number = numbers.at(value);
    char reversed[3] = {};
    std::size_t rest = value;
    do {
      reversed[number.size++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    for (std::size_t i = 0; i < number.size; ++i) {
      number.digits.at(i) = reversed[number.size - 1 - i];
    }
  }
  return numbers;
}
constexpr std::array<SmallNumber, 257> small_numbers = make_small_numbers();

// The named system variables, by value.
constexpr std::array<std::string_view, 25> system_variable_names = {
    /*  0 */ "YEAR",
    /*  1 */ "MONTH",
    /*  2 */ "DAY",
    /*  3 */ "DOW",
    /*  4 */ "HOUR",
    /*  5 */ "MINUTE",
    /*  6 */ "SECOND",
    /*  7 */ "TIMER",
    /*  8 */ "TICKS",
    /*  9 */ "FREQ1",
    /* 10 */ "FREQ2",
    /* 11 */ "FILEFREE",
    /* 12 */ "LOF",
    /* 13 */ "DBNZCTR",
    /* 14 */ "ERR",
    /* 15 */ "FILEPOS",
    /* 16 */ "PCADR",
    /* 17 */ "ERRADR",
    /* 18 */ "CSTKPTR",
    /* 19 */ "GSTKPTR",
    /* 20 */ "FREERAM1",
    /* 21 */ "FREERAM2",
    /* 22 */ "FREERAM3",
    /* 23 */ "FREERAM4",
    /* 24 */ "FREERAM5",
};

unsigned next_word(ImageView image, Position& pos) {
  const unsigned high = next_byte(image, pos);
  const unsigned low = next_byte(image, pos);
  return high * 256U + low;
}

}  // namespace

std::uint8_t next_byte(ImageView image, Position& pos) {
  const std::uint8_t value = pos < image.size() ? image[pos] : 0;
  ++pos;
  return value;
}

void append_decimal_text(TextBuffer& out, std::int64_t value) {
  if (value >= 0 && value < static_cast<std::int64_t>(small_numbers.size())) {
    const SmallNumber& number = small_numbers[static_cast<std::size_t>(value)];
    std::memcpy(out.reserve(4), number.digits.data(), 4);
    out.commit(number.size);
    return;
  }
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  char* at = out.extend(count + (value < 0 ? 1 : 0));
  if (value < 0) {
    *at++ = '-';
  }
  while (count > 0) {
    *at++ = digits[--count];
  }
}

std::string decimal_text(std::int64_t value) {
  TextBuffer out;
  append_decimal_text(out, value);
  return out.str();
}

unsigned append_address_text(TextBuffer& out, ImageView image, Position& pos) {
  const unsigned value = next_word(image, pos);
  char* at = out.extend(4);
  at[0] = hex_digits[(value >> 12) & 15U];
  at[1] = hex_digits[(value >> 8) & 15U];
  at[2] = hex_digits[(value >> 4) & 15U];
  at[3] = hex_digits[value & 15U];
  return value;
}

std::string address_text(ImageView image, Position& pos) {
  TextBuffer out;
  append_address_text(out, image, pos);
  return out.str();
}

void append_word_constant_text(TextBuffer& out, ImageView image, Position& pos) {
  const unsigned stored = next_word(image, pos);
  std::int64_t value = stored;
  if (stored >= 32768U) {
    value -= 65536;  // two's complement
  }
  append_decimal_text(out, value);
}

std::string word_constant_text(ImageView image, Position& pos) {
  TextBuffer out;
  append_word_constant_text(out, image, pos);
  return out.str();
}

void append_system_variable_name(TextBuffer& out, std::uint8_t value) {
  if (value < system_variable_names.size()) {
    out += system_variable_names[value];
  } else {
    out += "INTERNALVAR";
    append_decimal_text(out, value);
  }
}

std::string system_variable_name(std::uint8_t value) {
  TextBuffer out;
  append_system_variable_name(out, value);
  return out.str();
}

void append_inline_text(TextBuffer& out, ImageView image, Position& pos) {
  bool first_item = true;
  bool run_open = false;
  for (;;) {
    const std::uint8_t byte = next_byte(image, pos);
    if (byte >= 32) {
      if (!run_open) {
        if (!first_item) {
          out += ',';
        }
        out += '"';
        run_open = true;
        first_item = false;
      }
      out += static_cast<char>(byte);
      continue;
    }
    if (run_open) {
      out += '"';
      run_open = false;
    }
    if (!first_item) {
      out += ',';
    }
    first_item = false;
    append_decimal_text(out, byte);
    if (byte == 0) {
      return;
    }
  }
}

std::string inline_text(ImageView image, Position& pos) {
  TextBuffer out;
  append_inline_text(out, image, pos);
  return out.str();
}

}  // namespace meldor
