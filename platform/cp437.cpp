/*
 * Converts text between code page 437, UTF-8 and UTF-16 through one table, upper_half, whose index
 * is the byte minus 128; values below 128 are ASCII and pass unchanged. Decoding from the code
 * page cannot fail, while the way back puts "?" for a character the table lacks. UTF-8 input is
 * checked strictly and reaches the code page by way of UTF-16, so malformed text yields nothing
 * rather than a partial result.
 */
#include "platform/cp437.hpp"

#include <array>

namespace meldor {

namespace {

// Unicode code points of the code page 437 bytes 128 to 255.
constexpr std::array<char16_t, 128> upper_half = {
    /* 80 */ 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4,          0x00E0, 0x00E5, 0x00E7,  // Çüéâäàåç
    /* 88 */ 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE,          0x00EC, 0x00C4, 0x00C5,  // êëèïîìÄÅ
    /* 90 */ 0x00C9, 0x00E6, 0x00C6, 0x00F4,
    0x00F6,          0x00F2, 0x00FB, 0x00F9,  // ÉæÆôöòûù
    /* 98 */ 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3,          0x00A5, 0x20A7, 0x0192,  // ÿÖÜ¢£¥₧ƒ
    /* A0 */ 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1,          0x00D1, 0x00AA, 0x00BA,  // áíóúñÑªº
    /* A8 */ 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC,          0x00A1, 0x00AB, 0x00BB,  // ¿⌐¬½¼¡«»
    /* B0 */ 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524,          0x2561, 0x2562, 0x2556,  // ░▒▓│┤╡╢╖
    /* B8 */ 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D,          0x255C, 0x255B, 0x2510,  // ╕╣║╗╝╜╛┐
    /* C0 */ 0x2514, 0x2534, 0x252C, 0x251C,
    0x2500,          0x253C, 0x255E, 0x255F,  // └┴┬├─┼╞╟
    /* C8 */ 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560,          0x2550, 0x256C, 0x2567,  // ╚╔╩╦╠═╬╧
    /* D0 */ 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558,          0x2552, 0x2553, 0x256B,  // ╨╤╥╙╘╒╓╫
    /* D8 */ 0x256A, 0x2518, 0x250C, 0x2588,
    0x2584,          0x258C, 0x2590, 0x2580,  // ╪┘┌█▄▌▐▀
    /* E0 */ 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3,          0x03C3, 0x00B5, 0x03C4,  // αßΓπΣσµτ
    /* E8 */ 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E,          0x03C6, 0x03B5, 0x2229,  // ΦΘΩδ∞φε∩
    /* F0 */ 0x2261, 0x00B1, 0x2265, 0x2264,
    0x2320,          0x2321, 0x00F7, 0x2248,  // ≡±≥≤⌠⌡÷≈
    /* F8 */ 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F,          0x00B2, 0x25A0, 0x00A0,  // °∙·√ⁿ²■nbsp
};

// Knows the two-byte and three-byte forms alone, so the code point must lie between 0x80 and
// 0xFFFF, as each table entry does. For example, 0x00FC becomes C3 BC and 0x2591 becomes E2 96 91.
void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
  } else {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (code_point & 0x3F));
}

}  // namespace

void append_cp437_as_utf8(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 128) {
      out += c;
    } else {
      append_utf8(out, upper_half[byte - 128]);
    }
  }
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  append_cp437_as_utf8(out, text);
  return out;
}

std::u16string cp437_to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 128 ? static_cast<char16_t>(byte) : upper_half[byte - 128];
  }
  return out;
}

// Works unit by unit with a linear search of the table, so a surrogate pair would come out as two
// "?".
std::string utf16_to_cp437(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    if (c < 128) {
      out += static_cast<char>(c);
      continue;
    }
    char byte = '?';
    for (std::size_t i = 0; i < upper_half.size(); ++i) {
      if (upper_half[i] == c) {
        byte = static_cast<char>(128 + i);
        break;
      }
    }
    out += byte;
  }
  return out;
}

// Decodes one character per round: the lead byte gives the length and the top bits, and each
// further byte adds six bits. C3 BC starts with 3 and ends as 3 * 64 + 0x3C = 0xFC. Empty text
// gives an empty string, not nullopt.
std::optional<std::u16string> utf8_to_utf16(std::string_view text) {
  std::u16string wide;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    char32_t code = lead;
    if (lead > 0xF4) {
      return std::nullopt;
    }
    if (lead >= 0xF0) {
      length = 4;
      code = lead & 0x07U;
    } else if (lead >= 0xE0) {
      length = 3;
      code = lead & 0x0FU;
    } else if (lead >= 0xC2) {
      length = 2;
      code = lead & 0x1FU;
    } else if (lead >= 0x80) {
      // 80 to BF are continuation bytes without a lead, and C0 and C1 could only begin overlong
      // forms.
      return std::nullopt;
    }
    // Must come before the loop below, which reads text[at + i] unchecked; a character cut off at
    // the end is refused here.
    if (at + length > text.size()) {
      return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0U) != 0x80U) {
        return std::nullopt;
      }
      code = code << 6U | (next & 0x3FU);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // The array is indexed by the length: E0 80 AF decodes to 0x2F, less than the 0x800 that three
    // bytes must reach, and is refused. Surrogate values are no characters in UTF-8 either.
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return std::nullopt;  // an overlong form or no character
    }
    // One unit instead of a surrogate pair, so that utf16_to_cp437 writes a single "?" for the
    // character.
    wide += code > 0xFFFF ? u'\uFFFD' : static_cast<char16_t>(code);
    at += length;
  }
  return wide;
}

std::optional<std::string> utf8_to_cp437(std::string_view text) {
  const std::optional<std::u16string> wide = utf8_to_utf16(text);
  if (!wide) {
    return std::nullopt;
  }
  return utf16_to_cp437(*wide);
}

}  // namespace meldor
