// Where the ports are and how a run ends at the edges of the host: ports
// named by the environment, a port the user may not open, a listing whose
// reader has gone. The built program on pseudo-terminals, a controller
// played on the other side.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/harness.hpp"

namespace meldor::testing {
namespace {

const std::string banner =
    "\nTarvix-Disassembler V2.00 QZ\n"
    "Freie Software unter der MIT-Lizenz, ohne jede Gew\x84hrleistung.\n\n";

std::string asking(int port) {
  return "Ich hole den EEPROM-Inhalt der \x81"
         "ber COM" +
         std::to_string(port) + " angeschlossenen C-Control.\n";
}

std::string uploaded(int port, std::size_t size) {
  return banner + asking(port) + "Ich verbinde mit der C-Control. Fertig!\n" +
         "Ich lese den CCONTROL-Code.\n" + std::to_string(size) +
         " Byte erfolgreich empfangen.\n\n";
}

// A program of `size` bytes: PRINT "Hallo",0 lines and an END.
std::string program_of(std::size_t size) {
  const std::string line(
      "\x1f"
      "Hallo\0",
      7);
  std::string program;
  while (program.size() + line.size() < size) program += line;
  program.resize(size - 1, '\0');
  return program + "\xff";
}

Session upload_of(const std::string& program, const std::string& argument = "1") {
  Session session;
  session.arguments = {argument};
  session.replies['\x01'] = {0.05, "CCTRL-BASIC 1.1\r", 0};
  session.replies['\x03'] = {0.05, std::to_string(program.size()) + "\r" + program, 0};
  return session;
}

TEST(PortsFromTheEnvironment, VariableWinsOverTheBuiltInDevice) {
  // The program as users build it (COM1 is /dev/ttyS0, COM4 /dev/ttyS3),
  // with the variable of the port pointing at the controller.
  for (const int port : {1, 4}) {
    Session session = upload_of(program_of(40), std::to_string(port));
    session.port_variables = {"MELDOR_COM" + std::to_string(port)};
    const Outcome outcome = run_session(MELDOR_PROGRAM, session);
    EXPECT_EQ(outcome.status, 0) << port;
    EXPECT_EQ(outcome.requests, "\x01\x03") << port;
    // The device the variable names is said after the progress text.
    const std::string said =
        "meldor: COM" + std::to_string(port) + " ist " + outcome.port_device + "\n";
    std::string expected = uploaded(port, 40) + "Programmende.\n";
    expected.insert(banner.size() + asking(port).size(), said);
    EXPECT_EQ(outcome.screen, expected) << port;
    EXPECT_NE(outcome.listing.find("PRINT \"Hallo\",0\r\n"), std::string::npos) << port;
  }
}

TEST(PortsFromTheEnvironment, EmptyVariableOrOneOfAnotherPortKeepsTheBuiltInDevice) {
  // The test build's COM1 is ./COM1, which leads to the controller.
  Session session = upload_of(program_of(40));
  session.environment = {{"MELDOR_COM1", ""}, {"MELDOR_COM2", "/dev/null"}};
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.screen, uploaded(1, 40) + "Programmende.\n");
}

// A port that is not there or is no serial port: the system's text, and a
// line that names the ports there are (the test build looks for them in its
// folder), in the order people count them. A device node without its
// hardware fails to open with EIO, as a pseudo-terminal that is not yet
// unlocked does.
TEST(PortsFromTheEnvironment, PortThatIsNotThereOrNoPortLeadsToThePortsThereAre) {
  const LockedPseudoTerminal locked;
  ASSERT_FALSE(locked.slave.empty());
  const std::string& locked_slave = locked.slave;
  const std::string none =
      "meldor: Keine serielle Schnittstelle gefunden; "
      "Wahl mit MELDOR_COM1=/dev/ttyUSB0 meldor 1\n";
  const struct {
    const char* what;
    std::string device;
    std::map<std::string, std::string> files;
    std::string lines;
  } cases[] = {
      {"device without hardware",
       locked_slave,
       {},
       "meldor: " + locked_slave + ": Input/output error\n" + none},
      {"folder", "/tmp", {}, "meldor: /tmp: ist keine serielle Schnittstelle\n" + none},
      {"no such device",
       "./ttyUSB7",
       // Made in byte order (ttyUSB1, ttyUSB10, ttyUSB2), which is neither
       // that order nor its reverse.
       {{"ttyUSB10", ""}, {"ttyACM0", ""}, {"ttyUSB2", ""}, {"ttyUSB1", ""}},
       "meldor: ./ttyUSB7: No such file or directory\n"
       "meldor: Serielle Schnittstellen: ./ttyUSB1 ./ttyUSB2 ./ttyUSB10 ./ttyACM0; "
       "Wahl mit MELDOR_COM1=./ttyUSB1 meldor 1\n"},
  };
  for (const auto& c : cases) {
    Session session = upload_of("");
    session.environment["MELDOR_COM1"] = c.device;
    session.files = c.files;
    const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
    EXPECT_EQ(outcome.status, 1) << c.what;
    EXPECT_EQ(outcome.requests, "") << c.what;
    EXPECT_EQ(outcome.screen, banner + asking(1) + "meldor: COM1 ist " + c.device + "\n" + c.lines)
        << c.what;
  }
}

TEST(PortsFromTheEnvironment, PortOfAGroupTheUserIsNotInGetsAHint) {
  if (!can_run_as_another_user()) {
    GTEST_SKIP() << "needs root to run the program as another user";
  }
  Session session = upload_of("");
  session.port_variables = {"MELDOR_COM1"};
  session.port_group = "dialout";
  const Outcome outcome = run_session(MELDOR_PROGRAM, session);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.requests, "");
  EXPECT_EQ(outcome.screen, banner + asking(1) + "meldor: COM1 ist " + outcome.port_device +
                                "\nmeldor: " + outcome.port_device +
                                ": Permission denied\n"
                                "meldor: Zugriff hat die Gruppe dialout: sudo usermod -aG "
                                "dialout $USER, dann neu anmelden\n");
}

// --- a listing whose reader has gone -------------------------------------------

constexpr char show_cursor[] = "\x1b[?25h";

TEST(ListingWithoutReader, EndsQuietlyAsByBrokenPipeWithTerminalAndPortRestored) {
  Session session = upload_of(program_of(3000));
  session.terminal = true;
  session.typing = {{0.02, "x"}};  // a key press leaves the cursor hidden
  session.listing_without_reader = true;
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 128 + SIGPIPE);
  EXPECT_EQ(outcome.requests, "\x01\x03");
  // Nothing after the upload's summary but the cursor shown again.
  const std::string end = "3000 Byte erfolgreich empfangen.\n\n" + std::string(show_cursor);
  ASSERT_GE(outcome.screen.size(), end.size());
  EXPECT_EQ(outcome.screen.substr(outcome.screen.size() - end.size()), end);
  EXPECT_TRUE(same_settings(outcome.terminal_before, outcome.terminal_after));
  EXPECT_TRUE(same_settings(outcome.port_before, outcome.port_after));
}

TEST(ListingWithoutReader, FileListingEndsQuietlyToo) {
  Session session;
  session.arguments = {"BIG.BIN"};
  session.files["BIG.BIN"] = std::string(4 + 32767, '\0');
  session.listing_without_reader = true;
  const Outcome outcome = run_session(MELDOR_PROGRAM, session);
  EXPECT_EQ(outcome.status, 128 + SIGPIPE);
  EXPECT_EQ(outcome.screen, banner +
                                "Eingabedatei: \"BIG.BIN\"\n"
                                "Ich lese die PELKORIN-BIN-Datei \"BIG.BIN\".\n"
                                "Es wurden 32767 Byte CCONTROL-Code eingelesen.\n\n");
}

}  // namespace
}  // namespace meldor::testing
