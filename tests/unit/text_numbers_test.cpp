// Numbers in text and lines cut into fields.
#include <gtest/gtest.h>

#include "sources/line_stream.hpp"
#include "sources/text_numbers.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

TEST(FieldValue, Grammar) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"12abc", 12},
      {"  42  ", 42},
      {"\t\n 7", 7},
      {"+5", 5},
      {"-5", -5},
      {"+-5", 0},
      {"- 5", 0},
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"-3.5", -4},
      {"0.5", 0},
      {"1.5", 2},
      {"2.51", 3},
      {"2.4999", 2},
      {"2.5000001", 3},
      {"1e3", 1000},
      {"1E3", 1000},
      {"1d3", 1000},
      {"1D+3", 1000},
      {"25e-1", 2},
      {"35E-1", 4},
      {"1e", 1},
      {"1e+", 1},
      {"1ex", 1},
      {"5.", 5},
      {".5", 0},
      {"1,5", 1},
      {"1\t2", 1},
      {"32767", 32767},
      {"-32768", -32768},
      {"32767.4", 32767},
      {"-32768.5", -32768},
      {"000000000000000000000012", 12},
      {"0.00000000000000000000001e23", 1},
      {"123456789e-5", 1235},
      {"1e-99999999999999999999", 0},
      {"&H10", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(field_value(c.text), std::optional<std::int16_t>(c.value)) << c.text;
  }
}

TEST(FieldValue, OutsideTheSixteenBitRange) {
  for (const char* text : {"32768", "-32769", "32767.5", "-32768.51", "4e4", "1e99999999999",
                           "99999999999999999999999"}) {
    EXPECT_EQ(field_value(text), std::nullopt) << text;
  }
}

TEST(FieldValue, ManyDigitsInConstantMemory) {
  NumberScanner scanner;
  scanner.feed("0.");
  for (int i = 0; i < 100000; ++i) scanner.feed('0');
  scanner.feed("5e100001");  // 0.(100000 zeros)5 times 10^100001 = 5
  EXPECT_EQ(scanner.rounded_value(), 5);
}

TEST(SplitFields, BlanksCutFields) {
  using V = std::vector<std::optional<std::int16_t>>;
  EXPECT_EQ(split_fields("1 2 3"), (V{1, 2, 3}));
  EXPECT_EQ(split_fields(""), (V{0}));
  EXPECT_EQ(split_fields("1  2"), (V{1, 0, 2}));
  EXPECT_EQ(split_fields("1\t2"), (V{1}));
  EXPECT_EQ(split_fields("256 -1 40000"), (V{256, -1, std::nullopt}));
  // Blanks at the ends of an untrimmed line are dropped too.
  EXPECT_EQ(split_fields("  7 8   "), (V{7, 8}));
}

TEST(SplitFields, FedInPiecesGivesTheSameValues) {
  const std::string line = "12 345  6 78";
  for (std::size_t cut = 0; cut <= line.size(); ++cut) {
    std::vector<std::optional<std::int16_t>> values;
    const auto keep = [&](std::optional<std::int16_t> v) {
      values.push_back(v);
      return true;
    };
    FieldSplitter splitter;
    splitter.feed(std::string_view(line).substr(0, cut), keep);
    splitter.feed(std::string_view(line).substr(cut), keep);
    splitter.end_line(keep);
    EXPECT_EQ(values, split_fields(line)) << cut;
  }
}

std::vector<std::string> lines_of(const std::string& bytes, std::size_t piece) {
  testing::StringFile file(bytes, piece);
  LineStream lines(file);
  std::vector<std::string> result;
  while (lines.line_available()) {
    std::string line;
    lines.read_line([&](std::string_view part) {
      line += part;
      return true;
    });
    result.push_back(line);
  }
  return result;
}

TEST(LineStream, DosLineEnds) {
  using L = std::vector<std::string>;
  const struct {
    std::string bytes;
    L lines;
  } cases[] = {
      {"", L{}},
      {"a\r\nb\r\n", L{"a", "b"}},
      {"a\rb\r", L{"a", "b"}},
      {"a\nb\r\n", L{"a\nb"}},
      {"a\r\n\r\nb", L{"a", "", "b"}},
      {"a\r\n\nb", L{"a", "\nb"}},
      {"last", L{"last"}},
      {"a\x1a"
       "b\r\nc",
       L{"a"}},
      {"a\r\n\x1a"
       "b",
       L{"a"}},
      {"\x1a", L{}},
      {std::string("a\0b\r\n", 5), L{std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1000}}) {
      EXPECT_EQ(lines_of(c.bytes, piece), c.lines) << c.bytes << " in pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace meldor
