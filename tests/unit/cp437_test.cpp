// Code page 437: every character of its upper half, and UTF-8 read in it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/cp437.hpp"

namespace meldor {
namespace {

// The characters of the bytes 128 to 255 in UTF-8, in order; the last one
// is the no-break space.
constexpr char upper_half[] =
    "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

TEST(Cp437, EveryCharacterOfTheUpperHalf) {
  std::string bytes;
  for (int byte = 128; byte < 256; ++byte) bytes += static_cast<char>(byte);
  EXPECT_EQ(cp437_to_utf8(bytes), upper_half);
  // The console's wide characters: one each, and each back to its byte.
  const std::u16string wide = cp437_to_utf16(bytes);
  EXPECT_EQ(wide.size(), 128U);
  EXPECT_EQ(utf16_to_cp437(wide), bytes);
}

// UTF-8 read in code page 437: a character without a byte there as "?";
// bytes that are no UTF-8 give nothing.
TEST(Cp437, Utf8ReadInCodePage437) {
  std::string bytes;
  for (int byte = 128; byte < 256; ++byte) bytes += static_cast<char>(byte);
  EXPECT_EQ(utf8_to_cp437(upper_half), bytes);
  EXPECT_EQ(utf8_to_cp437("A\u20AC\U0001F600B"), "A??B");
  for (const std::string_view no_utf8 : {
           "\x80",              // a continuation byte first
           "\xC3",              // a lead byte at the end
           "\xC3(",             // no continuation byte after a lead byte
           "\xC1\x81",          // an overlong form
           "\xE0\x80\x80",      // an overlong form
           "\xED\xA0\x80",      // a surrogate
           "\xF4\x90\x80\x80",  // beyond U+10FFFF
           "\xF5\x80\x80\x80",  // a lead byte of no form
       }) {
    EXPECT_EQ(utf8_to_cp437(no_utf8), std::nullopt) << testing::PrintToString(no_utf8);
  }
}

}  // namespace
}  // namespace meldor
