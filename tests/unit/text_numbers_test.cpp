// Numbers in text and lines cut into fields.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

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

// The short way gives what split_fields gives, or declines the line.
TEST(ReadShortFields, SameValuesAsSplitFieldsOrNone) {
  const struct {
    const char* line;
    bool short_fields;
  } cases[] = {
      {"1 22 255 ", true},  {"  7 8   ", true}, {"999 0 00 000", true}, {"5", true},
      {"", false},          {"   ", false},     {"1  2", false},        {"1234 5", false},
      {"1 2x", false},      {"+1 2", false},    {"1\t2", false},        {"1 2\n3", false},
      {"300 256 65", true}, {"0001", false},
  };
  for (const auto& c : cases) {
    std::array<std::uint8_t, 16> out{};
    const std::size_t count = read_short_fields(c.line, out.data(), out.size());
    EXPECT_EQ(count != 0, c.short_fields) << c.line;
    if (count != 0) {
      std::vector<std::optional<std::int16_t>> expected = split_fields(c.line);
      ASSERT_EQ(count, expected.size()) << c.line;
      for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(out.at(i), static_cast<std::uint8_t>(expected.at(i).value() & 0xFF)) << c.line;
      }
    }
  }
  // No more values than room: the line is declined, not cut.
  std::array<std::uint8_t, 2> two{};
  EXPECT_EQ(read_short_fields("1 2 3", two.data(), two.size()), 0U);
  EXPECT_EQ(read_short_fields("1 2", two.data(), two.size()), 2U);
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

// The lines of `bytes` read through a LineStream from a file that gives
// `piece` bytes a read; each line whole where the stream can give it so
// when `whole_first`, otherwise in pieces.
std::vector<std::string> lines_of(const std::string& bytes, std::size_t piece,
                                  bool whole_first = false) {
  testing::StringFile file(bytes, piece);
  LineStream lines(file);
  std::vector<std::string> result;
  while (lines.line_available()) {
    std::string line;
    if (whole_first && lines.read_whole_line([&](std::string_view whole) {
          line = whole;
          return true;
        })) {
      result.push_back(line);
      continue;
    }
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
      EXPECT_EQ(lines_of(c.bytes, piece, true), c.lines) << c.bytes << " whole, " << piece;
    }
  }
}

}  // namespace
}  // namespace meldor
