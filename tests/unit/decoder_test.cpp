// The token decoder: bytes beside the text they give and how many they take.
#include <gtest/gtest.h>

#include "decoder/decode_token.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

using testing::hex_bytes;

struct Case {
  const char* bytes;
  const char* text;
  std::size_t length;  // bytes the instruction takes
};

void expect_decodes(const Case& c) {
  const auto image = hex_bytes(c.bytes);
  Position pos = 0;
  EXPECT_EQ(decode_token(image, pos), c.text) << c.bytes;
  EXPECT_EQ(pos, c.length) << c.bytes;
}

// Whole instructions, each followed by bytes of the next one where that
// shows what the instruction does not take.
const Case whole_instructions[] = {
    {"00", "NOP", 1},
    {"01 05", "PUSH OFF", 1},
    {"02", "PAUSE", 1},
    {"03 01 2C", "GOTO 012c", 3},
    {"04 00 0A", "IF NOT STACK THEN 000a", 3},
    {"05 1F A0", "GOSUB 1fa0", 3},
    {"06", "RETURN", 1},
    {"07", "RETURN INTERRUPT", 1},
    {"08 01 01", "SYS &h0101", 3},
    {"09 00", "SLOWMODE OFF", 2},
    {"09 05", "SLOWMODE ON", 2},
    {"0A 00", "PUSH BITPORT[1]", 2},
    {"0B 01", "PUSH BYTEPORT[2]", 2},
    {"0C 05", "PUSH WORDPORT[1]", 1},
    {"0D 02", "POP BITPORT[3]", 2},
    {"0E 03", "POP BYTEPORT[4]", 2},
    {"0F 05", "POP WORDPORT[1]", 1},
    {"10 07", "PUSH AD[8]", 2},
    {"11 01", "POP DA[2]", 2},
    {"12 05", "INLASM", 1},
    {"13 05", "PUSH ON", 1},
    {"14 00 05", "PUSH 5", 3},
    {"14 FF FF", "PUSH -1", 3},
    {"14 80 00", "PUSH -32768", 3},
    {"14 7F FF", "PUSH 32767", 3},
    {"14 00 00", "PUSH 0", 3},
    {"15 FF", "PUSH BIT[256]", 2},
    {"16 17", "PUSH BYTE[24]", 2},
    {"17 00", "PUSH WORD[1]", 2},
    {"18 09", "POP BIT[10]", 2},
    {"19 00", "POP BYTE[1]", 2},
    {"1A 0B", "POP WORD[12]", 2},
    {"1B 00 0F", "LOOKTAB 000f", 3},
    {"1C 00", "PUSH YEAR", 2},
    {"1C 18", "PUSH FREERAM5", 2},
    {"1C 19", "PUSH INTERNALVAR25", 2},
    {"1D 06", "POP SECOND", 2},
    {"1D FF", "POP INTERNALVAR255", 2},
    {"1E", "PRINT STACK", 1},
    {"1F 00", "PRINT 0", 2},
    {"1F 48 69 00", "PRINT \"Hi\",0", 4},
    {"1F 41 0D 42 00 05", "PRINT \"A\",13,\"B\",0", 5},
    {"1F 41 22 42 00", "PRINT \"A\"B\",0", 5},
    {"1F 20 1F 7F 80 FF 00", "PRINT \" \",31,\"\x7F\x80\xFF\",0", 7},
    {"20", "PUT", 1},
    {"21", "RXD", 1},
    {"22", "GET", 1},
    {"23", "INPUT", 1},
    {"24 00", "HANDSHAKE OFF", 2},
    {"24 FF", "HANDSHAKE ON", 2},
    {"25", "CTS", 1},
    {"26", "PRINT CRLF", 1},
    {"27 05", "PUSH 1", 1},
    {"28", "NOT", 1},
    {"29", "AND", 1},
    {"2A", "NAND", 1},
    {"2B", "OR", 1},
    {"2C", "NOR", 1},
    {"2D", "XOR", 1},
    {"2E", "SHL", 1},
    {"2F", "SHR", 1},
    {"30", "RANDOMIZE", 1},
    {"31", "RAND", 1},
    {"32", "NEG", 1},
    {"33", "ADD", 1},
    {"34", "SUB", 1},
    {"35", "MUL", 1},
    {"36", "DIV", 1},
    {"37", "MOD", 1},
    {"38", "ABS", 1},
    {"39", "SQR", 1},
    {"3A", "MAX", 1},
    {"3B", "MIN", 1},
    {"3C", "TEST ABOVE (>)", 1},
    {"3D", "TEST ABOVE OR EQUAL (>=)", 1},
    {"3E", "TEST BELOW (<)", 1},
    {"3F", "TEST BELOW OR EQUAL (<=)", 1},
    {"40", "TEST EQUAL (=)", 1},
    {"41", "TEST NOT EQUAL (<>)", 1},
    {"42", "SGN", 1},
    {"43", "REMOVETOS", 1},
    {"44 00", "ADD BYTE[1],STACK", 2},
    {"44 FF", "ADD BYTE[256],STACK", 2},
    {"45 0B", "ADD WORD[12],STACK", 2},
    {"46 01", "OPEN# FOR READ", 2},
    {"46 02", "OPEN# FOR WRITE", 2},
    {"46 03", "OPEN# FOR APPEND", 2},
    {"46 04", "CLOSE#", 2},
    {"46 05", "PRINT#", 2},
    {"46 06", "INPUT#", 2},
    {"46 00", "UNKNOWN TOKEN 70 0", 2},
    {"46 07", "UNKNOWN TOKEN 70 7", 2},
    {"46 09", "UNKNOWN TOKEN 70 9", 2},
    {"47", "EOF", 1},
    {"48 05", "BAUD 5", 2},
    {"48 00", "BAUD 0", 2},
    {"49 00 00", "INTERRUPT OFF", 3},
    {"49 AB CD", "INTERRUPT abcd", 3},
    {"49 00 01", "INTERRUPT 0001", 3},
    {"4A 03 01 2C", "FORNEXT1 IF BYTE[4]=STACK THEN 012c", 4},
    {"4B 00 00 00", "FORNEXT3 IF WORD[1]=STACK THEN 0000", 4},
    {"4C 01 FF FF", "FORNEXT2 ADD BYTE[2],STACK : GOTO ffff", 4},
    {"4D 01 00 0A", "FORNEXT4 ADD WORD[2],STACK : GOTO 000a", 4},
    {"4E 01 00", "DBNZ 0100", 3},
    {"4E 00 00", "DBNZ 0000", 3},
    {"4E 00 0F", "DBNZ 000f", 3},
    {"4F 01", "PEEK", 2},
    {"4F 02", "POKE", 2},
    {"4F 03", "PEEKW", 2},
    {"4F 04", "POKEW", 2},
    {"4F 00", "UNKNOWN TOKEN 79 0", 2},
    {"4F 05", "UNKNOWN TOKEN 79 5", 2},
    {"50 07", "TOG BITPORT[8]", 2},
    {"51 00", "PULSE BITPORT[1]", 2},
    {"52 01", "DEACT BITPORT[2]", 2},
    {"53 02", "DEACT BYTEPORT[3]", 2},
    {"54 05", "DEACT WORDPORT[1]", 1},
    {"55 FF", "PUSH 255", 2},
    {"55 00", "PUSH 0", 2},
    {"55 05", "PUSH 5", 2},
    {"56 00", "UNKNOWN TOKEN 86", 1},
    {"57 00", "UNKNOWN TOKEN 87", 1},
    {"58 12 34", "LOOKTABBYTE 1234", 3},
    {"59 01", "LCDINIT", 2},
    {"59 02", "LCDCLS", 2},
    {"59 03", "LCDLOCATE", 2},
    {"59 04", "LCDCMD", 2},
    {"59 05", "LCDPUT", 2},
    {"59 06", "LCDPRINT STACK", 2},
    {"59 07 00", "LCDPRINT 0", 3},
    {"59 07 48 69 00", "LCDPRINT \"Hi\",0", 5},
    {"59 00", "UNKNOWN TOKEN 89 0", 2},
    {"59 08 00", "UNKNOWN TOKEN 89 8", 2},
    {"59 FF", "UNKNOWN TOKEN 89 255", 2},
    {"5A", "UNKNOWN TOKEN 90", 1},
    {"FE 00", "UNKNOWN TOKEN 254", 1},
    {"FF 00", "END", 1},
};

TEST(DecodeToken, WholeInstructions) {
  for (const Case& c : whole_instructions) {
    expect_decodes(c);
  }
}

// Instructions cut off by the end of the image: the missing operand bytes
// read as 0 and still count.
const Case cut_off_instructions[] = {
    {"03", "GOTO 0000", 3},
    {"14 FF", "PUSH -256", 3},
    {"03 12", "GOTO 1200", 3},
    {"09", "SLOWMODE OFF", 2},
    {"15", "PUSH BIT[1]", 2},
    {"14", "PUSH 0", 3},
    {"1C", "PUSH YEAR", 2},
    {"1F", "PRINT 0", 2},
    {"1F 41 42", "PRINT \"AB\",0", 4},
    {"48", "BAUD 0", 2},
    {"49", "INTERRUPT OFF", 3},
    {"4A 05", "FORNEXT1 IF BYTE[6]=STACK THEN 0000", 4},
    {"4C 05 01", "FORNEXT2 ADD BYTE[6],STACK : GOTO 0100", 4},
    {"46", "UNKNOWN TOKEN 70 0", 2},
    {"59", "UNKNOWN TOKEN 89 0", 2},
    {"59 07", "LCDPRINT 0", 3},
};

TEST(DecodeToken, CutOffByTheEndOfTheImage) {
  for (const Case& c : cut_off_instructions) {
    expect_decodes(c);
  }
}

TEST(DecodeToken, BeyondTheEndGivesTheEmptyTextAndKeepsThePosition) {
  const auto image = hex_bytes("03");
  Position pos = 3;  // where the cut-off GOTO left it
  EXPECT_EQ(decode_token(image, pos), "");
  EXPECT_EQ(pos, 3U);
  EXPECT_EQ(decode_token(image, pos), "");
  EXPECT_EQ(pos, 3U);
  pos = 1;
  EXPECT_EQ(decode_token(image, pos), "");
  EXPECT_EQ(pos, 1U);
}

TEST(DecodeToken, EveryValueWithoutAnEntryIsAOneByteUnknownToken) {
  for (int token = 0; token < 256; ++token) {
    const bool has_entry = token <= 85 || token == 88 || token == 89 || token == 255;
    const std::vector<std::uint8_t> image = {static_cast<std::uint8_t>(token), 0, 0, 0};
    Position pos = 0;
    const std::string text = decode_token(image, pos);
    EXPECT_FALSE(text.empty());
    if (has_entry) {
      EXPECT_EQ(text.rfind("UNKNOWN TOKEN", 0) == 0, token == 70 || token == 79 || token == 89)
          << token;
    } else {
      EXPECT_EQ(text, "UNKNOWN TOKEN " + std::to_string(token));
      EXPECT_EQ(pos, 1U);
    }
    EXPECT_NE(text.back(), ' ') << token;
  }
}

TEST(DecodeToken, DependsOnlyOnTheBytesFromThePositionOn) {
  const auto image = hex_bytes("1F 41 00 4A 01 02 03");
  Position first = 3;
  Position second = 3;
  EXPECT_EQ(decode_token(image, first), decode_token(image, second));
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace meldor
