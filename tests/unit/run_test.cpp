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
  const std::string com5 =
      "meldor: COM5: MELDOR_COM1=/dev/ttyUSB0 meldor 1 (das Ger\x84t des Adapters)\n";
  const struct {
    const char* argument;
    const char* full_name;
    std::string after;  // what follows the message
  } cases[] = {
      {"-?", "-?.DAT", ""},
      {"/h", "/h.DAT", ""},
      {"0", "0.DAT", ""},
      {"5", "5.DAT", com5},
      {"12", "12.DAT", ""},
      {"COM1", "COM1.DAT", ""},
      {"03", "03.DAT", ""},
      {"3.0", "3.0", ""},
      {"+3", "+3.DAT", ""},
      {"PROG.", "PROG.", ""},
      {"\"my prog\"", "my prog.DAT", ""},
  };
  for (const auto& c : cases) {
    FakeHost fake;
    auto host = fake.host();
    EXPECT_EQ(run_meldor(c.argument, host), 0);
    EXPECT_EQ(fake.screen.text(), banner + "\nEingabedatei: \"" + c.full_name + "\"\nDie Datei " +
                                      c.full_name + " existiert nicht.\n" + c.after)
        << c.argument;
    EXPECT_TRUE(fake.ports.opened.empty());
  }
}

// The arguments 5 to 9 and COM5 to COM9 name files; when there is none, a
// line says how MELDOR_COM1 reaches that port, in the host's shell. A file
// of that name is listed.
TEST(Run, PortsBeyondCom4ThatNameNoFileSayHowToReachThem) {
  const struct {
    const char* argument;
    NameStyle style;
    const char* line;
  } cases[] = {
      {"5", NameStyle::dos,
       "meldor: COM5: set MELDOR_COM1=COM5 oder $env:MELDOR_COM1='COM5', dann meldor 1\n"},
      {"com9", NameStyle::dos,
       "meldor: COM9: set MELDOR_COM1=COM9 oder $env:MELDOR_COM1='COM9', dann meldor 1\n"},
      {"COM7", NameStyle::posix,
       "meldor: COM7: MELDOR_COM1=/dev/ttyUSB0 meldor 1 (das Ger\x84t des Adapters)\n"},
      {"9", NameStyle::posix,
       "meldor: COM9: MELDOR_COM1=/dev/ttyUSB0 meldor 1 (das Ger\x84t des Adapters)\n"},
      {"COM4", NameStyle::dos, ""},
      {"COM10", NameStyle::dos, ""},
      {"0", NameStyle::dos, ""},
      {"COM5.DAT", NameStyle::dos, ""},
      {"A:COM5", NameStyle::dos, ""},
      {"CON5", NameStyle::dos, ""},
  };
  for (const auto& c : cases) {
    FakeHost fake;
    fake.style = c.style;
    auto host = fake.host();
    EXPECT_EQ(run_meldor(c.argument, host), 0);
    const std::string& screen = fake.screen.text();
    const std::string end = std::string("existiert nicht.\n") + c.line;
    ASSERT_GE(screen.size(), end.size()) << c.argument;
    EXPECT_EQ(screen.substr(screen.size() - end.size()), end) << c.argument;
    EXPECT_TRUE(fake.ports.opened.empty()) << c.argument;
  }
  FakeHost listed;
  listed.files.files["COM5.DAT"] = "CCTRL-BASIC\r\n1\r\n255\r\n";
  auto host = listed.host();
  EXPECT_EQ(run_meldor("COM5", host), 0);
  EXPECT_EQ(listed.listing.text(), "0004: ff          END\r\n\r\n");
}

// A name that stands for a folder, a device or a FIFO is no file, and a
// line after the message says what it is: the full name, or the name as
// given when only the completion's ".DAT" made it a missing file.
TEST(Run, MissingFileThatIsAFolderDeviceOrFifoIsSaidSo) {
  const struct {
    const char* argument;
    const char* full_name;
    const char* non_file;
    NonFile kind;
    const char* line;
  } cases[] = {
      {"PROG", "PROG.DAT", "PROG.DAT", NonFile::folder,
       "meldor: PROG.DAT ist ein Ordner, keine Datei\n"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0.DAT", "/dev/ttyUSB0", NonFile::device,
       "meldor: /dev/ttyUSB0 ist ein Ger\x84t, keine Datei\n"},
      {"PIPE.DAT", "PIPE.DAT", "PIPE.DAT", NonFile::fifo,
       "meldor: PIPE.DAT ist ein FIFO, keine Datei\n"},
      // The extension as given is kept: no second try without it.
      {"WORK.DAT", "WORK.DAT", "WORK", NonFile::folder, ""},
      {"NOSUCH", "NOSUCH.DAT", "OTHER", NonFile::folder, ""},
  };
  for (const auto& c : cases) {
    FakeHost fake;
    fake.files.non_files[c.non_file] = c.kind;
    auto host = fake.host();
    EXPECT_EQ(run_meldor(c.argument, host), 0);
    EXPECT_EQ(fake.screen.text(), banner + "\nEingabedatei: \"" + c.full_name + "\"\nDie Datei " +
                                      c.full_name + " existiert nicht.\n" + c.line)
        << c.argument;
    EXPECT_EQ(fake.listing.text(), "");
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

// A drive whose folder cannot be found ends the run with the host's
// failure, and the banner is out before it.
TEST(Run, DriveThatFailsLeavesTheBannerOnTheScreen) {
  FakeHost fake;
  fake.style = NameStyle::dos;
  fake.files.drive_failure = "meldor: Laufwerk Q: Invalid drive.";
  auto host = fake.host();
  EXPECT_THROW(run_meldor("Q:PROG", host), HostFailure);
  EXPECT_EQ(fake.screen.text(), banner + "\n");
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

// The web page's upload is the upload of the port's digit.
TEST(Run, PageUploadIsThatOfItsPortDigit) {
  for (const int port : {1, 2, 3, 4}) {
    FakeHost by_digit;
    auto digit_host = by_digit.host();
    EXPECT_EQ(run_meldor(std::to_string(port), digit_host), 0);
    FakeHost by_page;
    auto page_host = by_page.host();
    EXPECT_EQ(run_meldor_upload(port, page_host), 0);
    EXPECT_EQ(by_page.ports.opened, std::vector<int>{port});
    EXPECT_EQ(by_page.screen.text(), by_digit.screen.text());
  }
}

// The page's runs write the plain listing, whatever listing the host asks
// for: the page makes the analysed listings itself.
TEST(Run, PageRunsListPlainly) {
  FakeHost fake;
  fake.files.files["P.BIN"] = std::string("\0\0\0\0\x03\x00\x04", 7);
  auto host = fake.host();
  host.listing_style = ListingStyle::annotated;
  EXPECT_EQ(run_meldor_on_file("P.BIN", host), 0);
  EXPECT_EQ(fake.listing.text(), "0004: 03 00 04    GOTO 0004\r\n");
}

// Esc while the port does not take the program request ends the run with
// **BREAK**, as every Esc does: no listing, no "Programmende.", and in the
// strict style the status of a run that ends with one of its messages.
TEST(Run, EscWhileTheProgramRequestIsNotTakenListsNothing) {
  for (const StatusStyle style : {StatusStyle::plain, StatusStyle::strict}) {
    FakeHost fake;
    fake.ports.replies['\x01'] = {{0.05, "CCTRL-BASIC\r"}};
    fake.ports.takes = 1;  // the identification request, then nothing
    fake.clock.on_pause = [&fake] {
      if (fake.clock.elapsed > 1.5 && fake.clock.elapsed < 1.65) fake.keyboard.keys = {27};
    };
    Host host = fake.host();
    host.status_style = style;
    EXPECT_EQ(run_meldor("2", host), style == StatusStyle::strict ? message_end_status : 0);
    EXPECT_EQ(fake.ports.sent, "\x01");
    EXPECT_EQ(fake.listing.text(), "");
    EXPECT_EQ(fake.screen.text(), banner +
                                      "\nIch hole den EEPROM-Inhalt der \x81"
                                      "ber COM2 angeschlossenen C-Control.\n"
                                      "Ich verbinde mit der C-Control. Fertig!\n"
                                      "Ich lese den CCONTROL-Code.<show><hide>**BREAK**\n");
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
