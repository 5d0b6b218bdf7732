// The three file readers, on files held in memory.
#include <gtest/gtest.h>

#include "sources/bin_reader.hpp"
#include "sources/code_txt_reader.hpp"
#include "sources/dat_reader.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

using testing::as_text;
using testing::FakeFileSystem;
using testing::FakeScreen;
using testing::hex_bytes;

using Reader = SourceResult (*)(const OpenedFile&, Screen&);

// The result of a reader together with all it wrote, since a failure shows as an empty image plus
// a message and both need checking.
struct Outcome {
  SourceResult image;
  std::string screen;
};

// `piece` goes to the StringFile. Tests vary it because the outcome must not depend on the
// portions in which a file arrives; the default exceeds the files that are read with it.
Outcome read_with(Reader reader, const std::string& name, const std::string& bytes,
                  std::size_t piece = 1 << 20) {
  testing::StringFile file(bytes, piece);
  FakeScreen screen;
  // The third member of OpenedFile is left at its default, with which the hint about line ends
  // refers to "man meldor".
  SourceResult image = reader(OpenedFile{name, file}, screen);
  // The reader has to finish before the screen's text is taken, so its result is first kept in a
  // variable.
  return {std::move(image), screen.text()};
}

// The bytes of an expected image, without the four zero bytes that precede the program in a BIN
// file.
ProgramImage bytes_of(std::string_view hex) {
  const auto bytes = hex_bytes(hex);
  return {bytes.begin(), bytes.end()};
}

// --- binary program files ---------------------------------------------------

TEST(BinReader, ProgramBehindFourZeroBytes) {
  const Outcome good =
      read_with(read_bin_file, "PROG.BIN", as_text(hex_bytes("00 00 00 00 01 02 FF")));
  // The four leading bytes are checked and dropped: seven bytes in the file give an image of
  // three, and the message counts those three.
  EXPECT_EQ(good.image, bytes_of("01 02 FF"));
  EXPECT_EQ(good.screen,
            "Ich lese die PELKORIN-BIN-Datei \"PROG.BIN\".\n"
            "Es wurden 3 Byte CCONTROL-Code eingelesen.\n");

  const Outcome bad = read_with(read_bin_file, "PROG.BIN", as_text(hex_bytes("00 00 00 01 05")));
  EXPECT_EQ(bad.image, std::nullopt);
  // A failure continues the progress line after a blank, while success starts a new line. The
  // tests of the other readers rely on the same layout.
  EXPECT_EQ(bad.screen, "Ich lese die PELKORIN-BIN-Datei \"PROG.BIN\". Falsches Dateiformat!\n");
}

TEST(BinReader, Lengths) {
  const std::string progress = "Ich lese die PELKORIN-BIN-Datei \"P.BIN\".";
  const struct {
    std::string bytes;
    const char* message;  // behind the progress text; nothing on success
  } cases[] = {
      {"", " Falsches Dateiformat!\n"},
      {std::string(3, '\0'), " Falsches Dateiformat!\n"},
      {std::string(4, '\0'), nullptr},
      {std::string(4 + 32767, '\0'), nullptr},
      {std::string(4 + 32768, '\0'),
       " Falsches Dateiformat, da die Datei mehr als 32767 Byte Programmcode enth\x84lt!\n"},
  };
  // The limit is for the program without its header: 4 + 32767 bytes are accepted and one more is
  // refused. Four zeros alone are a valid, empty program, but fewer than four bytes are no header.
  for (const auto& c : cases) {
    const Outcome outcome = read_with(read_bin_file, "P.BIN", c.bytes, 1000);
    if (c.message == nullptr) {
      // The size is read through the optional on the next line, so an empty result must end the
      // test first.
      ASSERT_TRUE(outcome.image) << c.bytes.size();
      EXPECT_EQ(outcome.image->size(), c.bytes.size() - 4);
      EXPECT_EQ(outcome.screen, progress + "\nEs wurden " + std::to_string(c.bytes.size() - 4) +
                                    " Byte CCONTROL-Code eingelesen.\n");
    } else {
      EXPECT_EQ(outcome.image, std::nullopt) << c.bytes.size();
      EXPECT_EQ(outcome.screen, progress + c.message) << c.bytes.size();
    }
  }
}

// A file that changes between its opening and the reading.
class ChangingFile final : public InputFile {
 public:
  // The reported length is independent of the bytes held, so the two can be made to disagree.
  ChangingFile(std::string bytes, std::uint64_t length)
      : bytes_(std::move(bytes), 7), length_(length) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    return bytes_.read(buffer, size);
  }
  std::uint64_t length() const override { return length_; }

 private:
  testing::StringFile bytes_;
  std::uint64_t length_;
};

TEST(BinReader, FileThatGrowsOrShrinksWhileRead) {
  // The file really holds six zero bytes, which would be a good program of two if the length said
  // 6. A length of 5 plays a file that grew and 7 one that shrank; 2 is even less than the header.
  // Each disagreement must be refused, not read as a shorter or padded program.
  for (const std::uint64_t length : {std::uint64_t{2}, std::uint64_t{5}, std::uint64_t{7}}) {
    ChangingFile file(std::string(6, '\0'), length);
    FakeScreen screen;
    EXPECT_EQ(read_bin_file({"P.BIN", file}, screen), std::nullopt) << length;
    EXPECT_EQ(screen.text(), "Ich lese die PELKORIN-BIN-Datei \"P.BIN\". Falsches Dateiformat!\n");
  }
}

// --- DAT files ----------------------------------------------------------------

const std::string dat_progress = "Ich lese die CCBASIC-DAT-Datei \"PROG.DAT\".";

// For a DAT file `n` is the length the file declares, not the number of values found in it. For
// CODE.TXT it is the size of the image.
std::string summary(int n) {
  return "\nEs wurden " + std::to_string(n) + " Byte CCONTROL-Code eingelesen.\n";
}

TEST(DatReader, CountDecidesTheLength) {
  // The values may be spread over lines at will: three and two make up the declared five.
  const Outcome good = read_with(read_dat_file, "PROG.DAT", "CCTRL-BASIC\r\n5\r\n1 2 3\r\n4 5\r\n");
  EXPECT_EQ(good.image, bytes_of("01 02 03 04 05"));
  EXPECT_EQ(good.screen, dat_progress + summary(5));

  // Positions count from 0, so with length 2 the third value, 9, is at position 2. It is reported
  // and left out of the image, but the read still succeeds.
  const Outcome surplus = read_with(read_dat_file, "PROG.DAT", "CCTRL-BASIC\r\n2\r\n7 8 9\r\n");
  EXPECT_EQ(surplus.image, bytes_of("07 08"));
  EXPECT_EQ(
      surplus.screen,
      dat_progress + "Fehlerhaftes Dateiformat: An Position 2 wird 9 geschrieben.\n" + summary(2));

  // Places for which the file has no value stay zero, and no message tells of it.
  const Outcome few = read_with(read_dat_file, "PROG.DAT", "CCTRL-BASIC\r\n4\r\n1 2\r\n");
  EXPECT_EQ(few.image, bytes_of("01 02 00 00"));
  EXPECT_EQ(few.screen, dat_progress + summary(4));
}

TEST(DatReader, Images) {
  const struct {
    std::string file;
    const char* image;
    const char* messages;  // between the progress text and the summary line
    int n;
  } cases[] = {
      // Values wrap to their low eight bits; messages show them as read.
      {"CCTRL-BASIC\r\n3\r\n256 -1 300\r\n", "00 FF 2C", "", 3},
      {"CCTRL-BASIC\r\n1\r\n1 256 -1\r\n", "01",
       "Fehlerhaftes Dateiformat: An Position 1 wird 256 geschrieben.\n"
       "Fehlerhaftes Dateiformat: An Position 2 wird-1 geschrieben.\n",
       1},
      // Length 0: nothing, or every value reported.
      {"CCTRL-BASIC\r\n0\r\n", "", "", 0},
      {"CCTRL-BASIC\r\n0\r\n5\r\n6", "",
       "Fehlerhaftes Dateiformat: An Position 0 wird 5 geschrieben.\n"
       "Fehlerhaftes Dateiformat: An Position 1 wird 6 geschrieben.\n",
       0},
      {"CCTRL-BASIC\r\nx\r\n", "", "", 0},
      // Empty and blank lines are one value 0; double blanks give a 0.
      {"CCTRL-BASIC\r\n4\r\n1\r\n\r\n   \r\n2\r\n", "01 00 00 02", "", 4},
      {"CCTRL-BASIC\r\n3\r\n1  2\r\n", "01 00 02", "", 3},
      {"CCTRL-BASIC\r\n2\r\n  1 2  \r\n", "01 02", "", 2},
      {"CCTRL-BASIC\r\n2\r\n1\t2 3\r\n", "01 03", "", 2},
      {"CCTRL-BASIC\r\n3\r\n12abc 2.5 3.5\r\n", "0C 02 04", "", 3},
      // Reading stops at the line where the count is reached.
      {"CCTRL-BASIC\r\n2\r\n1 2\r\nnot read 40000\r\n", "01 02", "", 2},
      // ... but not when the count passes the length in mid-line.
      {"CCTRL-BASIC\r\n1\r\n1 2\r\n3\r\n", "01",
       "Fehlerhaftes Dateiformat: An Position 1 wird 2 geschrieben.\n"
       "Fehlerhaftes Dateiformat: An Position 2 wird 3 geschrieben.\n",
       1},
      {"CCTRL-BASIC\r\n1\r\n1 2\r\n\r\n", "01",
       "Fehlerhaftes Dateiformat: An Position 1 wird 2 geschrieben.\n"
       "Fehlerhaftes Dateiformat: An Position 2 wird 0 geschrieben.\n",
       1},
      // Ctrl-Z ends the data; a last line without a line end counts.
      {"CCTRL-BASIC\r\n3\r\n1 2\x1a"
       "3\r\n",
       "01 02 00", "", 3},
      {"CCTRL-BASIC\r\n3\r\n1 2 3", "01 02 03", "", 3},
      {"CCTRL-BASIC\r\n 3 \r\n1 2 3 \r\n", "01 02 03", "", 3},
      // A multiple of 32 values, then the empty line and a second section.
      {"CCTRL-BASIC\r\n2\r\n1 2 \r\n\r\n7\r\n1 2 3 4 5 6 7 ", "01 02", "", 2},
  };
  // For the wrapping row: 256 keeps 00, -1 becomes FF and 300 (0x12C) becomes 2C. A tab does not
  // separate values, so "1\t2" is one value that ends at the tab, which gives 1. Halves round to
  // the even neighbour: 2.5 gives 2 and 3.5 gives 4. A length without digits, "x", counts as 0.
  for (const auto& c : cases) {
    // Every case runs with the smallest piece and with one larger than the file, so that a CR LF
    // or a number split between two reads makes no difference.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{1} << 20}) {
      const Outcome outcome = read_with(read_dat_file, "PROG.DAT", c.file, piece);
      EXPECT_EQ(outcome.image, bytes_of(c.image)) << c.file;
      // The count is compared with the length after a whole line, and only equality stops the
      // reading. With length 1 the line "1 2" moves the count from 0 to 2, so the next line is
      // read and reported too. With length 0 the first line already passes it.
      EXPECT_EQ(outcome.screen, dat_progress + c.messages + summary(c.n)) << c.file;
    }
  }
}

// The line behind a format failure of a file with Unix line ends.
const std::string line_feed_hint =
    "\nmeldor: Die Zeilen enden mit LF statt CR LF; Umwandlung siehe man meldor";

TEST(DatReader, FilesThatEndTheRun) {
  const struct {
    std::string file;
    std::string message;
  } cases[] = {
      {"", " Falsches Dateiformat, da die Datei leer ist!"},
      {"\x1a"
       "CCTRL-BASIC\r\n",
       " Falsches Dateiformat, da die Datei leer ist!"},
      {"CCTRL-BASIC ", " Falsches Dateiformat!"},
      {"CCTRL-BASIC \r\n1\r\n1\r\n", " Falsches Dateiformat!"},
      {"cctrl-basic\r\n1\r\n1\r\n", " Falsches Dateiformat!"},
      {"CCTRL-BASIC\n1\n1\n", " Falsches Dateiformat!" + line_feed_hint},
      {"CCTRL-BASIC \n1\n1\n", " Falsches Dateiformat!"},
      {"CCTRL-BASIX\n1\n1\n", " Falsches Dateiformat!"},
      {"CCTRL-BASI\r\n", " Falsches Dateiformat!"},
      {"CCTRL-BASIC", " Falsches Dateiformat, da die L\x84ngenangabe fehlt!"},
      {"CCTRL-BASIC\r\n", " Falsches Dateiformat, da die L\x84ngenangabe fehlt!"},
      {"CCTRL-BASIC\r\n\x1a", " Falsches Dateiformat, da die L\x84ngenangabe fehlt!"},
      {"CCTRL-BASIC\r\n-1\r\n", " Falsches Dateiformat, da die L\x84ngenangabe negativ ist!"},
      {"CCTRL-BASIC\r\n32768\r\n",
       " Falsches Dateiformat, da die L\x84ngenangabe au\xE1"
       "erhalb von -32768 bis 32767 liegt!"},
      {"CCTRL-BASIC\r\n-40000\r\n",
       " Falsches Dateiformat, da die L\x84ngenangabe au\xE1"
       "erhalb von -32768 bis 32767 liegt!"},
  };
  // The first line must match exactly, in case and without a blank behind it. The hint about line
  // ends appears only if the text before the LF is exactly the right one, so "CCTRL-BASIX\n" gets
  // none. The range of the length is checked before its sign: -40000 is out of range, and only -1
  // is called negative.
  for (const auto& c : cases) {
    const Outcome outcome = read_with(read_dat_file, "PROG.DAT", c.file);
    EXPECT_EQ(outcome.image, std::nullopt) << c.file;
    EXPECT_EQ(outcome.screen, dat_progress + c.message + "\n") << c.file;
  }
}

TEST(DatReader, ValueOutOfRangeEndsTheRunAfterTheMessagesBeforeIt) {
  // With length 1 the 2 is surplus and reported at once. The 32768 behind it stops the reader
  // although it would not be stored either, so the range holds for surplus values too, and the 3
  // is never mentioned.
  const Outcome outcome =
      read_with(read_dat_file, "PROG.DAT", "CCTRL-BASIC\r\n1\r\n1 2 32768 3\r\n");
  EXPECT_EQ(outcome.image, std::nullopt);
  EXPECT_EQ(outcome.screen, dat_progress +
                                "Fehlerhaftes Dateiformat: An Position 1 wird 2 geschrieben.\n"
                                " Falsches Dateiformat, da der Wert an Position 2 au\xE1"
                                "erhalb von -32768 bis 32767 liegt!\n");
}

TEST(DatReader, MoreThan32767ValuesEndTheRun) {
  std::string file = "CCTRL-BASIC\r\n32767\r\n";
  // Each value has a blank behind it, also the last one. A blank at the end of a line adds no
  // value, so the count is exactly 32767.
  for (int i = 0; i < 32767; ++i) file += "1 ";
  file += "\r\n";
  const Outcome full = read_with(read_dat_file, "PROG.DAT", file);
  ASSERT_TRUE(full.image);
  EXPECT_EQ(full.image->size(), 32767U);

  // One value more in the same line would be the count 32768.
  file.insert(file.size() - 2, "1");
  const Outcome over = read_with(read_dat_file, "PROG.DAT", file);
  EXPECT_EQ(over.image, std::nullopt);
  EXPECT_EQ(over.screen, dat_progress +
                             " Falsches Dateiformat, da die Datei mehr als 32767 Werte "
                             "enth\x84lt!\n");
}

// The hint names where the host's users read about line ends.
TEST(Readers, LineFeedHintNamesTheHostsManual) {
  const struct {
    Reader reader;
    const char* name;
    std::string file;
    std::string message;
  } cases[] = {
      {read_dat_file, "PROG.DAT", "CCTRL-BASIC\n1\n1\n",
       "Ich lese die CCBASIC-DAT-Datei \"PROG.DAT\". Falsches Dateiformat!\n"},
      {read_code_txt_file, "CODE.TXT", "1 2 \n",
       "Ich lese die CCPLUS-TXT-Datei \"CODE.TXT\". Falsches Dateiformat, da unbekannte Zeichen "
       "vorhanden!\n"},
  };
  for (const auto& c : cases) {
    testing::StringFile file(c.file, 1 << 20);
    FakeScreen screen;
    // The third member names the manual, and the hint then says README.txt. Both readers must pass
    // it on, as each builds its message from the file it was given.
    EXPECT_EQ(c.reader(OpenedFile{c.name, file, "README.txt"}, screen), std::nullopt);
    EXPECT_EQ(
        screen.text(),
        c.message + "meldor: Die Zeilen enden mit LF statt CR LF; Umwandlung siehe README.txt\n");
  }
}

// --- CODE.TXT files -----------------------------------------------------------

const std::string code_progress = "Ich lese die CCPLUS-TXT-Datei \"CODE.TXT\".";

TEST(CodeTxtReader, ValuesSeparatedByBlanks) {
  // The number of blanks in the line is the number of values expected: three blanks and three
  // values agree.
  const Outcome good = read_with(read_code_txt_file, "CODE.TXT", "1 2 3 \r\n");
  EXPECT_EQ(good.image, bytes_of("01 02 03"));
  EXPECT_EQ(good.screen, code_progress + summary(3));

  // The leading blank is counted but yields no value, so four are expected and three found.
  const Outcome short_count = read_with(read_code_txt_file, "CODE.TXT", " 1 2 3 \r\n");
  EXPECT_EQ(short_count.image, std::nullopt);
  EXPECT_EQ(short_count.screen,
            code_progress + " Falsches Dateiformat, da nur 3 von 4 Token gelesen!\n");

  // Only digits and blanks may stand in the line, so a comma is refused before any value is taken.
  const Outcome commas = read_with(read_code_txt_file, "CODE.TXT", "1,2,3\r\n");
  EXPECT_EQ(commas.image, std::nullopt);
  EXPECT_EQ(commas.screen,
            code_progress + " Falsches Dateiformat, da unbekannte Zeichen vorhanden!\n");
}

TEST(CodeTxtReader, Lines) {
  const std::string unknown = " Falsches Dateiformat, da unbekannte Zeichen vorhanden!";
  const std::string more = " Falsches Dateiformat, da mehr Werte als Leerzeichen vorhanden!";
  const std::string empty = " Falsches Dateiformat, da die Datei leer ist!";
  const struct {
    std::string file;
    const char* image;    // on success
    std::string message;  // on failure
  } cases[] = {
      {" ", "00", ""},
      {"   ", nullptr, " Falsches Dateiformat, da nur 1 von 3 Token gelesen!"},
      {"1  2 ", "01 00 02", ""},
      {" 1 2", "01 02", ""},
      {"300 ", "2C", ""},
      {"1 2 3 \r\nanything, 40000\r\n", "01 02 03", ""},
      {"1 2 3 \x1a"
       "4 ",
       "01 02 03", ""},
      {"1 2 3 ", "01 02 03", ""},
      {"1 2\t3 ", nullptr, unknown},
      {"1 -2 ", nullptr, unknown},
      {"1 2.0 ", nullptr, unknown},
      {"1 2 \n3 \r\n", nullptr, unknown + line_feed_hint},
      {"1 2 3 \n", nullptr, unknown + line_feed_hint},
      {"1 2,\n3 \r\n", nullptr, unknown},
      {"1 40000 x", nullptr, unknown},
      {"1 2", nullptr, more},
      {"", nullptr, empty},
      {"\x1a", nullptr, empty},
      {"\r\n", nullptr, more},
      {"1 32768 ", nullptr,
       " Falsches Dateiformat, da ein Wert gr\x94\xE1"
       "er als 32767 ist!"},
  };
  // A line without digits still yields one value 0: " " has one blank and fits, "   " has three
  // and gives 1 of 3. In "1  2 " the double blank yields a 0, which makes three values for three
  // blanks. "1 2" has one blank for two values and fails. The characters of the whole line are
  // checked before the values, so "1 40000 x" fails for its x and not for 40000.
  for (const auto& c : cases) {
    const Outcome outcome = read_with(read_code_txt_file, "CODE.TXT", c.file, 2);
    if (c.image != nullptr) {
      EXPECT_EQ(outcome.image, bytes_of(c.image)) << c.file;
      EXPECT_EQ(outcome.screen, code_progress + summary(static_cast<int>(bytes_of(c.image).size())))
          << c.file;
    } else {
      EXPECT_EQ(outcome.image, std::nullopt) << c.file;
      // Only CR LF ends the line, so a lone LF is an unknown character within it. The hint follows
      // when LF is the only kind of unknown character; the comma in "1 2,\n3" suppresses it.
      EXPECT_EQ(outcome.screen, code_progress + c.message + "\n") << c.file;
    }
  }
}

// As many values as an image holds, in one line of many buffers, and the
// same file with one value and blank more.
TEST(CodeTxtReader, TheLargestImage) {
  std::string line;
  std::vector<std::uint8_t> bytes;
  for (unsigned i = 0; i < 32767; ++i) {
    // The values run from 0 to 999 and start again, so many exceed a byte. The image keeps the low
    // eight bits: 999 is 0x3E7 and is stored as E7.
    line += std::to_string(i % 1000) + " ";
    bytes.push_back(static_cast<std::uint8_t>(i % 1000 & 0xFF));
  }
  // Pieces of 7 bytes cut through the numbers at changing places, so a value split between two
  // reads has to be put together again.
  for (const std::size_t piece : {std::size_t{7}, std::size_t{1} << 20}) {
    const Outcome largest = read_with(read_code_txt_file, "CODE.TXT", line + "\r\n", piece);
    EXPECT_EQ(largest.image, ProgramImage(bytes.begin(), bytes.end())) << piece;
    EXPECT_EQ(largest.screen, code_progress + summary(32767)) << piece;
    // One value and its blank make 32768 of each. They still agree with each other, so only the
    // limit can refuse this line.
    const Outcome larger = read_with(read_code_txt_file, "CODE.TXT", line + "1 \r\n", piece);
    EXPECT_EQ(larger.screen,
              code_progress + " Falsches Dateiformat, da mehr als 32767 Token vorhanden!\n");
  }
}

TEST(CodeTxtReader, MoreBlanksThanAnImageHolds) {
  // Blanks alone would yield a single value, and the message would be about 1 of 40000. The limit
  // is therefore checked on the number of blanks, before the values are compared with it.
  const Outcome outcome = read_with(read_code_txt_file, "CODE.TXT", std::string(40000, ' '));
  EXPECT_EQ(outcome.screen,
            code_progress + " Falsches Dateiformat, da mehr als 32767 Token vorhanden!\n");
}

TEST(Readers, SameBytesGiveTheSameImage) {
  // In decimal these are 3 0 10 31 72 0 255. Each format wraps them differently: four zero bytes
  // in front, a title and a length line, or a blank behind each value. Without its last blank the
  // CODE.TXT line would have more values than blanks and be refused.
  const ProgramImage expected = bytes_of("03 00 0A 1F 48 00 FF");
  const Outcome bin =
      read_with(read_bin_file, "P.BIN", as_text(hex_bytes("00 00 00 00 03 00 0A 1F 48 00 FF")));
  const Outcome dat =
      read_with(read_dat_file, "P.DAT", "CCTRL-BASIC\r\n7\r\n3 0 10 31 72 0 255 \r\n");
  const Outcome code = read_with(read_code_txt_file, "CODE.TXT", "3 0 10 31 72 0 255 \r\n");
  EXPECT_EQ(bin.image, expected);
  EXPECT_EQ(dat.image, expected);
  EXPECT_EQ(code.image, expected);
}

}  // namespace
}  // namespace meldor
