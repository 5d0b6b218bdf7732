// The listing loop and the line layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/listing.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

using testing::FakeListing;
using testing::FakeScreen;
using testing::hex_bytes;
using testing::prefixed;

TEST(Listing, ByteSlotsCutAndEmptyLineAfterEndAndReturn) {
  const auto image = prefixed("03 00 0A 00 1F 48 41 4C 4C 4F 00 FF 06 00 00");
  FakeListing listing;
  FakeScreen screen;
  list_program(image, listing, screen);
  EXPECT_EQ(listing.text(),
            "0004: 03 00 0a    GOTO 000a\r\n"
            "0007: 00          NOP\r\n"
            "0008: 1f 48 41 .. PRINT \"HALLO\",0\r\n"
            "000f: ff          END\r\n"
            "\r\n"
            "0010: 06          RETURN\r\n"
            "\r\n"
            "0011: 00          NOP\r\n"
            "0012: 00          NOP\r\n");
  EXPECT_EQ(screen.text(), "");  // redirected: no empty line on the screen
}

TEST(Listing, EmptyLineOnTheConsoleOnlyWhenTheLastLineIsNoSeparator) {
  const struct {
    const char* bytes;
    bool console;
    const char* screen;
  } cases[] = {
      {"00", true, "\n"}, {"00", false, ""}, {"FF", true, ""}, {"06", true, ""},
      {"07", true, ""},   {"", true, ""},    {"", false, ""},
  };
  for (const auto& c : cases) {
    FakeListing listing(c.console);
    FakeScreen screen;
    list_program(prefixed(c.bytes), listing, screen);
    EXPECT_EQ(screen.text(), c.screen) << c.bytes << " console " << c.console;
  }
}

TEST(Listing, ByteSlots) {
  const struct {
    const char* bytes;
    const char* line;
  } cases[] = {
      {"00", "0004: 00          NOP\r\n"},
      {"4A 03 01 2C", "0004: 4a 03 01 2c FORNEXT1 IF BYTE[4]=STACK THEN 012c\r\n"},
      {"59 07 48 69 00", "0004: 59 07 48 .. LCDPRINT \"Hi\",0\r\n"},
      {"0A FF", "0004: 0a ff       PUSH BITPORT[256]\r\n"},
  };
  for (const auto& c : cases) {
    FakeListing listing;
    FakeScreen screen;
    list_program(prefixed(c.bytes), listing, screen);
    EXPECT_EQ(listing.text(), c.line);
  }
}

TEST(Listing, CutOffInstructionShowsItsMissingBytesAsZero) {
  FakeListing listing;
  FakeScreen screen;
  list_program(prefixed("00 00 00 00 00 03"), listing, screen);
  EXPECT_EQ(listing.text().substr(listing.text().rfind("0009")), "0009: 03 00 00    GOTO 0000\r\n");
}

TEST(Listing, OnlyTheExactTextsEndARoutine) {
  // "PRINT" texts that begin with END or RETURN do not end a routine.
  FakeListing listing;
  FakeScreen screen;
  list_program(prefixed("1F 45 4E 44 00 FF"), listing, screen);
  EXPECT_EQ(listing.text(),
            "0004: 1f 45 4e .. PRINT \"END\",0\r\n"
            "0009: ff          END\r\n"
            "\r\n");
}

TEST(Listing, AddressesAreTheLastFourHexDigitsAndNeverWrap) {
  // 70000 NOPs: the position passes 65535 and goes on to the end.
  std::vector<std::uint8_t> image(4 + 70000, 0);
  image.back() = 0xFF;
  FakeListing listing;
  FakeScreen screen;
  list_program(image, listing, screen);
  const std::string& text = listing.text();
  EXPECT_NE(text.find("ffff: 00          NOP\r\n0000: 00          NOP\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 25), "1173: ff          END\r\n\r\n");
}

// Behind its address, a line is that of its instruction's bytes alone, also
// where the same bytes came before: the same token with other operands,
// sub-codes with and without a text, texts that begin alike, and a cut-off
// instruction, whose missing bytes read as zero, after the whole one.
TEST(Listing, ARepeatedInstructionGivesTheLineOfItsBytesAlone) {
  const std::vector<std::string> instructions = {
      "16 01",       "16 02",       "16 01",       "59 05",    "59 07 41 00", "59 05",
      "59 07 42 00", "1F 41 00",    "1F 41 42 00", "1F 41 00", "49 00 00",    "49 00 01",
      "49 00 00",    "FF",          "06",          "FF",       "46 09",       "46 09",
      "4A 03 01 2C", "4A 03 01 2C", "14 80 00",    "14 80 00", "03 00 00",    "03"};
  std::string program;
  for (const std::string& bytes : instructions) program += bytes + " ";
  FakeListing listing;
  FakeScreen screen;
  list_program(prefixed(program), listing, screen);

  std::string expected;
  Position address = 4;
  for (const std::string& bytes : instructions) {
    FakeListing alone;
    list_program(prefixed(bytes), alone, screen);
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(address));
    expected += hex + alone.text().substr(4);
    address += hex_bytes(bytes).size();
  }
  EXPECT_EQ(listing.text(), expected);
}

}  // namespace
}  // namespace meldor
