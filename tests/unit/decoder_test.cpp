// The token decoder: the table against the decoder, and the frame.
#include <gtest/gtest.h>

#include "decoder/decode_token.hpp"
#include "decoder/instruction_table.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

using testing::hex_bytes;

// The cases of single instructions are data: tests/decoder/*.txt.

// The bytes an instruction takes when all its operand bytes are 0 (an
// inline text is then its zero byte alone), as its layout gives them.
TEST(InstructionTable, EveryTokenAndSubCodeTakesTheBytesOfItsLayout) {
  for (const TokenRow& row : instruction_rows::token_rows) {
    const bool sub_coded = !row.sub_codes.empty();
    for (unsigned sub_code = 0; sub_code < (sub_coded ? 256U : 1U); ++sub_code) {
      std::size_t expected = row.assigned ? layout_bytes(row.layout) : 1;
      if (sub_code < row.sub_codes.size() && row.sub_codes[sub_code].assigned) {
        expected += layout_bytes(row.sub_codes[sub_code].layout) - 1;
      }
      const std::vector<std::uint8_t> image = {
          row.token, static_cast<std::uint8_t>(sub_code), 0, 0, 0, 0};
      EXPECT_EQ(decode_instruction(image, 0).length(), expected)
          << "token " << unsigned{row.token} << " sub-code " << sub_code;
    }
  }
}

// The letter of each marker, as table_rows.hpp writes them.
char letter_of(Marker marker) {
  switch (marker) {
    case Marker::index: return 'i';
    case Marker::number: return 'n';
    case Marker::system_variable: return 'v';
    case Marker::on_off: return 'o';
    case Marker::address: return 'a';
    case Marker::address_or_off: return 'A';
    case Marker::word_constant: return 'w';
    case Marker::inline_text: return 't';
    case Marker::none: break;
  }
  return '?';
}

// The template as a reader of the form sees it: its pieces with the
// markers of the operands between them.
std::string template_of(const Form& form) {
  std::string text(form.piece(0));
  for (std::size_t place = 0; place < form.operand_count; ++place) {
    text += '%';
    text += letter_of(form.marker(place));
    text += form.piece(place + 1);
  }
  return text;
}

TEST(InstructionTable, EachFormGivesBackTheTemplateOfItsRow) {
  for (const TokenRow& row : instruction_rows::token_rows) {
    const Form& form = decoding::instruction_table.token_form(row.token);
    const std::string_view text = row.assigned ? row.text : "UNKNOWN TOKEN %n";
    EXPECT_EQ(template_of(form), text) << unsigned{row.token};
    EXPECT_EQ(decoding::instruction_table.template_of(form), text) << unsigned{row.token};
    for (const SubCodeRow& sub_row : row.sub_codes) {
      if (sub_row.assigned) {
        const std::vector<std::uint8_t> image = {row.token, sub_row.sub_code, 0, 0};
        const Form& sub_form = *decode_instruction(image, 0).form;
        EXPECT_EQ(template_of(sub_form), sub_row.text)
            << unsigned{row.token} << " " << unsigned{sub_row.sub_code};
        EXPECT_EQ(decoding::instruction_table.template_of(sub_form), sub_row.text)
            << unsigned{row.token} << " " << unsigned{sub_row.sub_code};
      }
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

// A token value without a meaning shows itself and takes one byte; a
// sub-code without one shows its token and itself, takes two bytes and has
// the form of its token.
TEST(DecodeToken, EveryTokenOrSubCodeWithoutAMeaningShowsItself) {
  for (const TokenRow& row : instruction_rows::token_rows) {
    const std::string token = std::to_string(row.token);
    for (unsigned sub_code = 0; sub_code < 256; ++sub_code) {
      const std::vector<std::uint8_t> image = {row.token, static_cast<std::uint8_t>(sub_code), 0,
                                               0};
      Position pos = 0;
      const std::string text = decode_token(image, pos);
      EXPECT_FALSE(text.empty());
      EXPECT_NE(text.back(), ' ') << token;
      if (!row.assigned) {
        EXPECT_EQ(text, "UNKNOWN TOKEN " + token);
        EXPECT_EQ(pos, 1U);
      } else if (!row.sub_codes.empty() &&
                 (sub_code >= row.sub_codes.size() || !row.sub_codes[sub_code].assigned)) {
        EXPECT_EQ(text, "UNKNOWN TOKEN " + token + " " + std::to_string(sub_code));
        EXPECT_EQ(pos, 2U);
        // The token's own form, as for every sub-code without a meaning.
        EXPECT_EQ(decode_instruction(image, 0).form,
                  &decoding::instruction_table.token_form(row.token))
            << token << " " << sub_code;
      } else {
        EXPECT_EQ(text.rfind("UNKNOWN TOKEN", 0), std::string::npos) << token << " " << sub_code;
      }
    }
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
