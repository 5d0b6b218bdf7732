// Numbers in text and lines cut into fields.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "sources/line_stream.hpp"
#include "sources/short_fields.hpp"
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

// Whether `line` is fields of one to three digits, one blank between each
// two, perhaps blanks at its ends: the lines the short way takes.
bool holds_short_fields_only(std::string_view line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  std::size_t digits = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] >= '0' && line[i] <= '9') {
      if (++digits > 3) return false;
    } else if (line[i] != ' ' || digits == 0) {
      return false;
    } else {
      digits = 0;
    }
  }
  return digits != 0;
}

// Long lines, as the files hold them, taken in blocks and windows of
// characters: a fault put in at every field of a line of 45 fields (at
// the edges of blocks and windows too) makes the line go the other way,
// and a line without one gives the values of split_fields, within its room.
TEST(ReadShortFields, LongLinesWithAFaultAnywhere) {
  std::vector<std::string> fields;
  for (int i = 0; i < 45; ++i) {
    fields.push_back(std::to_string((i * 37 + i * i * 11) % (i % 3 == 0 ? 10 : 1000)));
  }
  const auto line_of = [&fields](std::size_t at, const std::string& fault) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      line += (i == at ? fault : fields[i]) + (i + 1 < fields.size() ? " " : "");
    }
    return line;
  };
  std::vector<std::string> lines{line_of(fields.size(), ""),
                                 " " + line_of(fields.size(), "") + "  "};
  for (std::size_t at = 0; at < fields.size(); ++at) {
    for (const char* fault : {"1234", "", "0001", "1x", "-5", "7\n8", "12 ", " 3", "1.5", "999"}) {
      lines.push_back(line_of(at, fault));
    }
  }
  for (const std::string& line : lines) {
    const std::vector<std::optional<std::int16_t>> expected = split_fields(line);
    for (const std::size_t room : {expected.size() - 1, expected.size(), expected.size() + 3}) {
      std::vector<std::uint8_t> out(room + 8, 0);
      const std::size_t count = read_short_fields(line, out.data(), room);
      const bool taken = holds_short_fields_only(line) && expected.size() <= room;
      ASSERT_EQ(count != 0, taken) << line << " in room " << room;
      for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(out[i], static_cast<std::uint8_t>(expected[i].value() & 0xFF))
            << line << " " << i;
      }
      for (std::size_t i = room; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 0) << "written past the room: " << line;
      }
    }
  }
  // Where the processor has the vector instructions, they take such lines,
  // and what they take of any line is whole fields, each with one blank and
  // a further character other than a blank behind it.
  if (short_fields_in_vectors()) {
    const std::string line = line_of(fields.size(), "");
    std::array<std::uint16_t, 64> values{};
    EXPECT_GT(take_short_fields(line, true, values.data(), values.size()).length, line.size());
    for (const std::string& text : lines) {
      const ShortFieldsTaken taken = take_short_fields(text, false, values.data(), values.size());
      ASSERT_LE(taken.length, text.size());
      const std::string_view prefix = std::string_view(text).substr(0, taken.length);
      if (taken.length != 0) {
        ASSERT_TRUE(holds_short_fields_only(prefix) && prefix.front() != ' ' &&
                    prefix.back() == ' ' && text[taken.length] != ' ')
            << text << " taken to " << taken.length;
      }
      const std::vector<std::optional<std::int16_t>> expected = split_fields(prefix);
      ASSERT_EQ(taken.count, taken.length == 0 ? 0 : expected.size()) << text;
      for (std::size_t i = 0; i < taken.count; ++i) {
        ASSERT_EQ(values.at(i), expected[i].value()) << text << " " << i;
      }
    }
  }
}

TEST(SplitFields, FedInPiecesGivesTheSameValues) {
  // A short line, and long ones with blocks of short fields between other
  // fields, an empty field, and blanks at the end.
  std::string long_line;
  for (int i = 0; i < 60; ++i) {
    long_line += std::to_string(i * 7 % 300) + (i == 20 ? "  " : " ") + (i == 41 ? "4096 " : "");
  }
  for (const std::string& line : {std::string("12 345  6 78"), long_line, long_line + "1 2   "}) {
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
