// Key presses read from a terminal, and code page 437 on a UTF-8 screen.
#include <gtest/gtest.h>

#include "platform/cp437.hpp"
#include "platform/key_presses.hpp"

namespace meldor {
namespace {

TEST(KeyPresses, EscAloneOrBeforeAnythingButASequenceIsEsc) {
  const struct {
    std::string_view bytes;
    int key;
    std::size_t length;
  } cases[] = {
      {"x", 'x', 1},        {"xy", 'x', 1},        {"\x1b", 27, 1},       {"\x1b[A", 256, 3},
      {"\x1b[15~", 256, 5}, {"\x1b[1;5C", 256, 6}, {"\x1bOP", 256, 3},    {"\x1b[A\x1b", 256, 3},
      {"\x1b\x1b", 27, 1},  {"\x1b\x1b[A", 27, 1}, {"\x1bx", 27, 1},      {"\x1b\r", 27, 1},
      {"\x1b[", 256, 2},    {"\x1bO", 256, 2},     {"\xc3\xbc", 0xC3, 1},
  };
  // 256 lies outside the range of a byte and stands for every escape sequence. The length tells
  // how much of the input the key used up: of "\x1b[A\x1b" three bytes go, and the last Esc
  // remains. A sequence cut off after its second byte is taken whole.
  for (const auto& c : cases) {
    const auto [key, length] = first_key_press(c.bytes);
    EXPECT_EQ(key, c.key) << c.bytes;
    EXPECT_EQ(length, c.length) << c.bytes;
  }
}

TEST(Cp437, ToUtf8) {
  // The literal is split because the "e" would otherwise be read as a further digit of \xE1.
  EXPECT_EQ(cp437_to_utf8("Gr\x81\xE1"
                          "e"),
            "Gr\xC3\xBC\xC3\x9F"
            "e");
  EXPECT_EQ(cp437_to_utf8("\x84\x94\x81\x8E\x99\x9A"),
            "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C");
  EXPECT_EQ(cp437_to_utf8("\xB0\xC4\xFE\xFF"), "\xE2\x96\x91\xE2\x94\x80\xE2\x96\xA0\xC2\xA0");
  // The length is given because the text starts with a zero byte. Bytes up to 0x7F, control
  // characters included, pass unchanged.
  EXPECT_EQ(cp437_to_utf8(std::string("\x00\x1f\x7f ~", 5)), std::string("\x00\x1f\x7f ~", 5));
}

}  // namespace
}  // namespace meldor
