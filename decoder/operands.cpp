#include "decoder/operands.hpp"

#include <charconv>
#include <string_view>

namespace meldor {

namespace {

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

}  // namespace

std::span<const std::uint8_t> next_inline_text(ImageView image, Position& pos) {
  if (pos >= image.size()) {
    ++pos;  // the zero byte beyond the end
    return {};
  }
  const ImageView rest = image.subspan(pos);
  const void* zero = std::memchr(rest.data(), 0, rest.size());
  const std::size_t size =
      zero != nullptr
          ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - rest.data())
          : rest.size();
  pos += size + 1;
  return rest.first(size);
}

void append_decimal(TextBuffer& out, std::int64_t value) {
  constexpr std::size_t longest = 20;  // "-9223372036854775808"
  char* const at = out.reserve(longest);
  out.commit(static_cast<std::size_t>(std::to_chars(at, at + longest, value).ptr - at));
}

void append_address(TextBuffer& out, std::uint16_t address) {
  char* const at = out.extend(4);
  put_hex_byte(at, static_cast<std::uint8_t>(address >> 8U));
  put_hex_byte(at + 2, static_cast<std::uint8_t>(address & 0xFFU));
}

void append_word_constant(TextBuffer& out, std::uint16_t stored) {
  append_decimal(out, static_cast<std::int16_t>(stored));  // two's complement
}

void append_system_variable_name(TextBuffer& out, std::uint8_t value) {
  if (value < system_variable_names.size()) {
    out += system_variable_names[value];
  } else {
    out += "INTERNALVAR";
    append_decimal(out, value);
  }
}

void append_inline_text(TextBuffer& out, std::span<const std::uint8_t> bytes) {
  // Each item is either a run of bytes from 32 up, quoted, or the code of
  // one byte below 32.
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (i > 0) {
      out += ',';
    }
    if (bytes[i] < 32) {
      append_decimal(out, bytes[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < bytes.size() && bytes[end] >= 32) {
      ++end;
    }
    out += '"';
    out.append({reinterpret_cast<const char*>(bytes.data()) + i, end - i});
    out += '"';
    i = end;
  }
  out += bytes.empty() ? "0" : ",0";
}

}  // namespace meldor
