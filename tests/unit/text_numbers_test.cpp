// Numbers in text and lines cut into fields.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <span>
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

// The values of a line read the plain way: blanks at both ends dropped,
// then cut at every blank, each field's value by field_value().
std::vector<FieldValue> plain_fields(std::string_view line) {
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  std::vector<FieldValue> values;
  for (;;) {
    const std::size_t blank = line.find(' ');
    values.push_back(field_value(line.substr(0, blank)));
    if (blank == std::string_view::npos) return values;
    line.remove_prefix(blank + 1);
  }
}

// The values of `line` fed to a FieldReader in two pieces, cut at `cut`.
std::vector<FieldValue> read_in_two(std::string_view line, std::size_t cut) {
  std::vector<FieldValue> values;
  const auto keep = [&](const FieldBatch& batch) {
    values.insert(values.end(), batch.values.begin(), batch.values.end());
    if (batch.then_out_of_range) values.emplace_back();
    return true;
  };
  FieldReader reader;
  reader.feed(line.substr(0, cut), keep);
  reader.feed(line.substr(cut), keep);
  reader.end_line(keep);
  return values;
}

// Short fields and the others side by side give the values of the plain way.
TEST(FieldReader, ShortFieldsAndOthersAlike) {
  for (const char* line :
       {"1 22 255 ", "  7 8   ", "999 0 00 000", "5", "", "   ", "1  2", "1234 5", "1 2x", "+1 2",
        "1\t2", "1 2\n3", "300 256 65", "0001", "1 2 3 ", "12 34  ", "7 -", "40000 1"}) {
    EXPECT_EQ(split_fields(line), plain_fields(line)) << line;
  }
}

// Long lines, as the files hold them, read in blocks of 64 characters: a
// fault put in at every field of a line of 45 fields (at the edges of the
// blocks too) gives the values of the plain way, read whole and cut
// anywhere.
TEST(FieldReader, LongLinesWithAFaultAnywhere) {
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
  // The whole line, and the same with blanks at both ends.
  std::vector<std::string> lines{line_of(fields.size(), ""), std::string(" ")};
  lines.back().append(lines.front()).append("  ");
  for (std::size_t at = 0; at < fields.size(); ++at) {
    for (const char* fault :
         {"1234", "", "0001", "1x", "-5", "7\n8", "12 ", " 3", "1.5", "999", "40000"}) {
      lines.push_back(line_of(at, fault));
    }
  }
  for (const std::string& line : lines) {
    const std::vector<FieldValue> expected = plain_fields(line);
    ASSERT_EQ(split_fields(line), expected) << line;
    for (std::size_t cut = 0; cut <= line.size(); ++cut) {
      ASSERT_EQ(read_in_two(line, cut), expected) << line << " cut at " << cut;
    }
  }
}

TEST(FieldReader, FedInPiecesGivesTheSameValues) {
  // A short line, and long ones with blocks of short fields between other
  // fields, an empty field, and blanks at the end.
  std::string long_line;
  for (int i = 0; i < 60; ++i) {
    long_line += std::to_string(i * 7 % 300) + (i == 20 ? "  " : " ") + (i == 41 ? "4096 " : "");
  }
  for (const std::string& line : {std::string("12 345  6 78"), long_line, long_line + "1 2   "}) {
    for (std::size_t cut = 0; cut <= line.size(); ++cut) {
      EXPECT_EQ(read_in_two(line, cut), split_fields(line)) << cut;
    }
  }
}

// A reader told to stop hands on nothing more, to the end of the line.
TEST(FieldReader, StopsWhenTold) {
  std::string line;
  for (int i = 0; i < 600; ++i) line += std::to_string(i % 256) + " ";
  std::vector<FieldValue> values;
  const auto first_batch = [&](const FieldBatch& batch) {
    values.insert(values.end(), batch.values.begin(), batch.values.end());
    return false;
  };
  FieldReader reader;
  EXPECT_FALSE(reader.feed(line, first_batch));
  const std::size_t taken = values.size();
  EXPECT_FALSE(reader.feed("1 2 3", first_batch));
  EXPECT_FALSE(reader.end_line(first_batch));
  ASSERT_GT(taken, 0U);
  EXPECT_EQ(values.size(), taken);
  const std::vector<FieldValue> all = plain_fields(line);
  EXPECT_EQ(values, std::vector<FieldValue>(all.begin(), all.begin() + static_cast<long>(taken)));
}

// The lines of `bytes` read through a LineStream from a file that gives
// `piece` bytes a read.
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
