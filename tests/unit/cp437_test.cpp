// Code page 437: every character of its upper half.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace meldor
