// Operand reads and the texts they become.
#include <gtest/gtest.h>

#include "decoder/operands.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

using testing::hex_bytes;

// What `put` writes into a room of ample size.
template <typename Put>
std::string rendered(Put&& put) {
  std::string room(1024, '\0');
  // `put` returns the position behind its last character, so its distance from the start of the
  // room is the length of the text, and the resize drops the unused zeros. No size is passed to
  // `put`, so a text must stay within the 1024 characters.
  room.resize(static_cast<std::size_t>(put(room.data()) - room.data()));
  return room;
}

TEST(Operands, FirstFourBytesReadZeroBeyondTheEnd) {
  const auto image = hex_bytes("AB CD EF 01 23");
  // The byte at the position becomes the highest of the four. From position 3 only 01 23 are left,
  // so they fill the upper half and the lower 16 bits stay zero.
  EXPECT_EQ(first_four_bytes(image, 0), 0xABCDEF01U);
  EXPECT_EQ(first_four_bytes(image, 1), 0xCDEF0123U);
  EXPECT_EQ(first_four_bytes(image, 3), 0x01230000U);
  EXPECT_EQ(first_four_bytes(image, 4), 0x23000000U);
}

TEST(Operands, AddressAndWordConstant) {
  const struct {
    const char* bytes;
    const char* address;
    const char* word;
  } cases[] = {
      {"01 2C", "012c", "300"},   {"00 0F", "000f", "15"},     {"00 00", "0000", "0"},
      {"FF FF", "ffff", "-1"},    {"AB CD", "abcd", "-21555"}, {"80 00", "8000", "-32768"},
      {"7F FF", "7fff", "32767"}, {"FF FE", "fffe", "-2"},     {"00 05", "0005", "5"},
      {"12", "1200", "4608"},  // the low byte is beyond the end
  };
  for (const auto& c : cases) {
    const auto image = hex_bytes(c.bytes);
    // The operand word is the upper half of the four bytes: "01 2C" reads as 0x012C0000, and the
    // shift leaves 0x012C, which is 300. For "12" alone the missing byte is zero, which gives
    // 0x1200, or 4608.
    const auto word = static_cast<std::uint16_t>(first_four_bytes(image, 0) >> 16U);
    EXPECT_EQ(rendered([&](char* at) { return put_address(at, word); }), c.address) << c.bytes;
    // One word has two readings, an unsigned address and a signed constant. AB CD is 43981
    // unsigned, and less 65536 it is -21555.
    EXPECT_EQ(rendered([&](char* at) { return put_word_constant(at, word); }), c.word) << c.bytes;
  }
}

TEST(Operands, Decimal) {
  // INT64_MIN has no positive counterpart in 64 bits, so a conversion that simply negates the
  // value first would overflow on it.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},
      {256, "256"},
      {-32768, "-32768"},
      {2147483647, "2147483647"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rendered([&](char* at) { return put_decimal(at, c.first); }), c.second);
  }
}

TEST(Operands, HexPairsOfEveryByte) {
  for (unsigned value = 0; value < 256; ++value) {
    // Two characters with no room for a terminating zero: the function must write just the pair,
    // and the string below takes its length explicitly. `expected` has three because snprintf adds
    // the zero.
    char pair[2];
    EXPECT_EQ(put_hex_byte(pair, static_cast<std::uint8_t>(value)), pair + 2);
    char expected[3];
    std::snprintf(expected, sizeof expected, "%02x", value);
    EXPECT_EQ(std::string(pair, 2), expected);
  }
}

TEST(Operands, SystemVariableNames) {
  const char* const names[] = {"YEAR",     "MONTH",    "DAY",      "DOW",      "HOUR",
                               "MINUTE",   "SECOND",   "TIMER",    "TICKS",    "FREQ1",
                               "FREQ2",    "FILEFREE", "LOF",      "DBNZCTR",  "ERR",
                               "FILEPOS",  "PCADR",    "ERRADR",   "CSTKPTR",  "GSTKPTR",
                               "FREERAM1", "FREERAM2", "FREERAM3", "FREERAM4", "FREERAM5"};
  const auto name = [](int value) {
    return rendered(
        [&](char* at) { return put_system_variable_name(at, static_cast<std::uint8_t>(value)); });
  };
  // The index in the table is the value of the variable's byte, so the order of the names matters.
  // From 25 on the name is made from the number itself.
  for (int value = 0; value < 25; ++value) {
    EXPECT_EQ(name(value), names[value]);
  }
  EXPECT_EQ(name(25), "INTERNALVAR25");
  EXPECT_EQ(name(255), "INTERNALVAR255");
}

TEST(Operands, InlineText) {
  const struct {
    const char* bytes;
    const char* text;
    std::size_t read;
  } cases[] = {
      {"00", "0", 1},
      {"", "0", 1},  // the zero byte beyond the end of the image
      {"48 69 00", "\"Hi\",0", 3},
      {"0D 0A 00", "13,10,0", 3},
      {"41 0D 42 00", "\"A\",13,\"B\",0", 4},
      {"41 22 42 00", "\"A\"B\",0", 4},
      {"20 1F 00", "\" \",31,0", 3},
      {"41 42", "\"AB\",0", 3},  // ends one byte beyond the end of the image
      {"7F 81 FF 00 41", "\"\x7F\x81\xFF\",0", 4},
  };
  // Bytes below 0x20 stand as decimal numbers outside the quotes, the others in quoted runs, and
  // the final 0 stands for the terminator. 41 0D 42 00 thus gives "A",13,"B",0. A quote character
  // inside the text (0x22) is not escaped.
  for (const auto& c : cases) {
    const auto image = hex_bytes(c.bytes);
    Position pos = 0;
    const auto bytes = next_inline_text(image, pos);
    EXPECT_EQ(rendered([&](char* at) { return put_inline_text(at, bytes); }), c.text) << c.bytes;
    // The position ends behind the terminator, so it counts one byte more than the text has. For
    // 41 42 the terminator is the zero read beyond the end, hence 3 after two bytes.
    EXPECT_EQ(pos, c.read) << c.bytes;
  }
}

TEST(Operands, InlineTextBeyondTheEndReadsOneZeroByte) {
  const auto image = hex_bytes("41");
  // The start already lies two bytes behind the one-byte image. The read still moves on by one,
  // from 3 to 4, so a caller that reads in a loop makes progress.
  Position pos = 3;
  EXPECT_TRUE(next_inline_text(image, pos).empty());
  EXPECT_EQ(pos, 4U);
}

}  // namespace
}  // namespace meldor
