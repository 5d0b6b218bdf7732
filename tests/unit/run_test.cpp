// Whole runs on a host of fakes: the argument, the choice of the source and
// the screen around the listing.
#include <gtest/gtest.h>

#include "driver/run.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

using testing::FakeHost;

const std::string banner =
    "\nTarvix-Disassembler V2.00 QZ\n"
    "Freie Software unter der MIT-Lizenz, ohne jede Gew\x84hrleistung.\n";

const std::string usage =
    "\n"
    "Mit diesem Tool k\x94nnen tokensierte Programme des C-Control-Mikrokontrollers\n"
    "in Tarvix-Mnemonic umgewandelt werden.\n"
    "\n"
    "Als Eingabeformate werden DAT-Dateien vom DOS-C-Control/BASIC-Compiler,\n"
    "CODE.TXT-Dateien von C-Control/PLUS und das eigene Bin\x84rformat unterst\x81tzt.\n"
    "\n"
    "Aufruf: MELDOR DATEI.DAT|CODE.TXT|PELKORIN.BIN|1|2|3|4 [>OUTFILE.TXT]\n"
    "\n"
    "Wenn statt Dateiname die Nummer einer seriellen COM-Schnittstelle \x81"
    "bergeben\n"
    "wird, kann das Programm, das sich zur Zeit in der C-Control befindet, \x81"
    "ber\n"
    "die serielle Schnittstelle ausgelesen und verarbeitet werden.\n";

TEST(Run, UsageForAnEmptyArgumentOrSlashQuestionMark) {
  for (const char* argument : {"", "/?"}) {
    FakeHost fake;
    auto host = fake.host();
    EXPECT_EQ(run_meldor(argument, host), 0);
    EXPECT_EQ(fake.screen.text(), banner + usage);
    EXPECT_EQ(fake.listing.text(), "");
  }
}

TEST(Run, MissingFile) {
  const struct {
    const char* argument;
    const char* full_name;
  } cases[] = {
      {"-?", "-?.DAT"},
      {"/h", "/h.DAT"},
      {"0", "0.DAT"},
      {"5", "5.DAT"},
      {"12", "12.DAT"},
      {"COM1", "COM1.DAT"},
      {"03", "03.DAT"},
      {"3.0", "3.0"},
      {"+3", "+3.DAT"},
      {"PROG.", "PROG."},
      {"\"my prog\"", "my prog.DAT"},
  };
  for (const auto& c : cases) {
    FakeHost fake;
    auto host = fake.host();
    EXPECT_EQ(run_meldor(c.argument, host), 0);
    EXPECT_EQ(fake.screen.text(), banner + "\nEingabedatei: \"" + c.full_name + "\"\nDie Datei " +
                                      c.full_name + " existiert nicht.\n")
        << c.argument;
    EXPECT_TRUE(fake.ports.opened.empty());
  }
}

TEST(Run, ChoiceOfTheReader) {
  const struct {
    const char* argument;
    const char* full_name;
    NameStyle style;
    const char* progress;
  } cases[] = {
      {"code.txt", "code.txt", NameStyle::posix, "CCPLUS-TXT"},
      {"CODE.TXT", "CODE.TXT", NameStyle::posix, "CCPLUS-TXT"},
      {"C:\\CCPLUS\\Code.Txt", "C:\\CCPLUS\\Code.Txt", NameStyle::dos, "CCPLUS-TXT"},
      {"C:\\CCPLUS\\Code.Txt", "C:/CCPLUS/Code.Txt", NameStyle::posix, "CCPLUS-TXT"},
      {"PROG.TXT", "PROG.TXT", NameStyle::posix, "CCBASIC-DAT"},
      {"CODE.TXT.BAK", "CODE.TXT.BAK", NameStyle::posix, "CCBASIC-DAT"},
      {"CODE.TXT\\X", "CODE.TXT/X.DAT", NameStyle::posix, "CCBASIC-DAT"},
      {"PROG.bin", "PROG.bin", NameStyle::posix, "PELKORIN-BIN"},
      {"PROG", "PROG.DAT", NameStyle::posix, "CCBASIC-DAT"},
      {"PROG.", "PROG.", NameStyle::posix, "CCBASIC-DAT"},
      {"BIN", "BIN.DAT", NameStyle::posix, "CCBASIC-DAT"},
  };
  for (const auto& c : cases) {
    FakeHost fake;
    fake.style = c.style;
    fake.files.files[c.full_name] = "";
    auto host = fake.host();
    EXPECT_EQ(run_meldor(c.argument, host), 0);
    const std::string expected = banner + "\nEingabedatei: \"" + c.full_name + "\"\nIch lese die " +
                                 c.progress + "-Datei \"" + c.full_name + "\".";
    EXPECT_EQ(fake.screen.text().substr(0, expected.size()), expected) << c.argument;
  }
}

TEST(Run, BannerSourceListingAndEnd) {
  FakeHost fake;
  fake.files.files["PROG.DAT"] = "CCTRL-BASIC\r\n3\r\n0 0 255\r\n";
  auto host = fake.host();
  EXPECT_EQ(run_meldor("PROG", host), 0);
  EXPECT_EQ(fake.screen.text(), banner +
                                    "\nEingabedatei: \"PROG.DAT\"\n"
                                    "Ich lese die CCBASIC-DAT-Datei \"PROG.DAT\".\n"
                                    "Es wurden 3 Byte CCONTROL-Code eingelesen.\n"
                                    "\n"
                                    "Programmende.\n<column 79>");
  EXPECT_EQ(fake.listing.text(),
            "0004: 00          NOP\r\n0005: 00          NOP\r\n0006: ff          END\r\n\r\n");
}

// What the screen shows before the listing goes out in as few writes as
// the reading allows: the banner with the name, the progress text before
// the file is read, the summary line behind it.
TEST(Run, TextsBeforeTheListingInFewWrites) {
  FakeHost fake;
  fake.files.files["PROG.DAT"] = "CCTRL-BASIC\r\n1\r\n255\r\n";
  auto host = fake.host();
  EXPECT_EQ(run_meldor("PROG", host), 0);
  const std::vector<std::string> writes = {
      banner + "\nEingabedatei: \"PROG.DAT\"\n",
      "Ich lese die CCBASIC-DAT-Datei \"PROG.DAT\".",
      "\nEs wurden 1 Byte CCONTROL-Code eingelesen.\n",
      "\n",
      "Programmende.\n",
  };
  EXPECT_EQ(fake.screen.writes(), writes);

  FakeHost missing;
  auto missing_host = missing.host();
  EXPECT_EQ(run_meldor("PROG", missing_host), 0);
  const std::vector<std::string> missing_writes = {
      banner + "\nEingabedatei: \"PROG.DAT\"\n",
      "Die Datei PROG.DAT existiert nicht.\n",
  };
  EXPECT_EQ(missing.screen.writes(), missing_writes);
}

TEST(Run, EmptyImageOnTheConsole) {
  FakeHost fake;
  fake.listing = testing::FakeListing(true);
  fake.files.files["E.BIN"] = std::string(4, '\0');
  auto host = fake.host();
  EXPECT_EQ(run_meldor("E.BIN", host), 0);
  EXPECT_EQ(fake.listing.text(), "");
  const std::string end =
      "Es wurden 0 Byte CCONTROL-Code eingelesen.\n\nProgrammende.\n<column 79>";
  EXPECT_EQ(fake.screen.text().substr(fake.screen.text().size() - end.size()), end);
}

TEST(Run, FailingSourceEndsTheRunWithoutListing) {
  FakeHost fake;
  fake.files.files["X.BIN"] = "abcd";
  auto host = fake.host();
  EXPECT_EQ(run_meldor("X.BIN", host), 0);
  EXPECT_EQ(fake.screen.text(), banner +
                                    "\nEingabedatei: \"X.BIN\"\n"
                                    "Ich lese die PELKORIN-BIN-Datei \"X.BIN\". Falsches "
                                    "Dateiformat!\n");
  EXPECT_EQ(fake.listing.text(), "");
}

TEST(Run, PortDigitsStartTheUpload) {
  for (const int port : {1, 2, 3, 4}) {
    FakeHost fake;
    auto host = fake.host();
    EXPECT_EQ(run_meldor(std::to_string(port), host), 0);
    EXPECT_EQ(fake.ports.opened, std::vector<int>{port});
    EXPECT_EQ(fake.screen.text(), banner +
                                      "\nIch hole den EEPROM-Inhalt der \x81"
                                      "ber COM" +
                                      std::to_string(port) +
                                      " angeschlossenen C-Control.\n"
                                      "Ich verbinde mit der C-Control. Antwortet nicht!\n");
  }
}

// A picked file (the web page) is the file of that name, whatever the name:
// never a port, never completed; its extension chooses the reader.
TEST(Run, PickedFileIsTakenAsNamed) {
  const struct {
    const char* name;
    const char* progress;
  } cases[] = {
      {"1", "CCBASIC-DAT"},       {"4", "CCBASIC-DAT"},         {"PROG", "CCBASIC-DAT"},
      {"Code.Txt", "CCPLUS-TXT"}, {"demo.bin", "PELKORIN-BIN"}, {"Prüfung.DAT", "CCBASIC-DAT"},
  };
  for (const auto& c : cases) {
    FakeHost fake;
    fake.files.files[c.name] = "";
    auto host = fake.host();
    EXPECT_EQ(run_meldor_on_file(c.name, host), 0);
    EXPECT_TRUE(fake.ports.opened.empty()) << c.name;
    const std::string expected = banner + "\nEingabedatei: \"" + c.name + "\"\nIch lese die " +
                                 c.progress + "-Datei \"" + c.name + "\".";
    EXPECT_EQ(fake.screen.text().substr(0, expected.size()), expected) << c.name;
  }
}

}  // namespace
}  // namespace meldor
