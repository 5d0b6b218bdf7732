// The token decoder: the table against the decoder, and the frame.
#include <gtest/gtest.h>

#include "decoder/decode_token.hpp"
#include "decoder/tokens_0_39.hpp"
#include "decoder/tokens_40_255.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

using testing::hex_bytes;

// The cases of single instructions are data: tests/decoder/*.txt.

// The bytes an instruction takes when all its operand bytes are 0 (an
// inline text is then its zero byte alone), as its layout gives them.
TEST(InstructionTable, EveryTokenAndSubCodeTakesTheBytesOfItsLayout) {
  using instruction_rows::sub_codes;
  std::array<const TokenRow*, 256> rows{};
  for (const auto half : {std::span<const TokenRow>(instruction_rows::tokens_0_to_39),
                          std::span<const TokenRow>(instruction_rows::tokens_40_to_255)}) {
    for (const TokenRow& row : half) rows.at(row.token) = &row;
  }
  for (unsigned token = 0; token < 256; ++token) {
    const TokenRow* row = rows.at(token);
    const bool sub_coded = row != nullptr && row->layout[0] == Field::sub_code;
    for (unsigned sub_code = 0; sub_code < (sub_coded ? 256U : 1U); ++sub_code) {
      std::size_t expected = row == nullptr ? 1 : layout_bytes(row->layout);
      for (const SubCodeRow& sub_row : sub_codes) {
        if (sub_coded && sub_row.token == token && sub_row.sub_code == sub_code) {
          expected += layout_bytes(sub_row.layout) - 1;
        }
      }
      const std::vector<std::uint8_t> image = {
          static_cast<std::uint8_t>(token), static_cast<std::uint8_t>(sub_code), 0, 0, 0, 0};
      EXPECT_EQ(decode_instruction(image, 0).length(), expected)
          << "token " << token << " sub-code " << sub_code;
    }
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
