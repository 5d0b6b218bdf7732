// The upload end to end: the built program on a pseudo-terminal, a
// controller played on the other side of the line.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "tests/support/harness.hpp"

namespace meldor::testing {
namespace {

const std::string banner =
    "\nTarvix-Disassembler V2.00 QZ\n"
    "Freie Software unter der MIT-Lizenz, ohne jede Gew\x84hrleistung.\n\n";
const std::string asking =
    "Ich hole den EEPROM-Inhalt der \x81"
    "ber COM1 angeschlossenen C-Control.\n"
    "Ich verbinde mit der C-Control.";
const std::string identified = asking + " Fertig!\nIch lese den CCONTROL-Code.\n";
const std::string transmission_error = banner + identified +
                                       " \x9A"
                                       "bertragungsfehler!\n";

constexpr double line_speed = 960;  // bytes per second at 9600 baud

Reply identification() { return {0.05, "CCTRL-BASIC 1.1\r", 0}; }

Reply program_reply(const std::string& program, double rate = line_speed) {
  return {0.05, std::to_string(program.size()) + "\r" + program, rate};
}

Session upload_of(const std::string& program, double rate = line_speed) {
  Session session;
  session.replies['\x01'] = identification();
  session.replies['\x03'] = program_reply(program, rate);
  return session;
}

// A program of `size` bytes with every token kind and operand, with CR, LF,
// Ctrl-Z, XON, XOFF and zero bytes among them.
std::string program_with_every_token(std::size_t size) {
  static constexpr char bytes[] =
      "\x03\x01\x2c\x04\x00\x0a\x05\x1f\xa0\x08\x01\x01\x09\x05\x0a\x00\x0b\x0d\x0c\x10\x07\x11"
      "\x13\x14\xff\xfe\x16\x17\x1a\x0b\x1b\x00\x0f\x1c\x06\x1d\x19\x1f\x48\x0d\x0a\x1a\x81\x00"
      "\x24\xff\x26\x27\x28\x33\x3c\x41\x43\x44\x0a\x45\x0b\x46\x01\x46\x09\x47\x48\x05\x49\x00"
      "\x00\x49\xab\xcd\x4a\x03\x01\x2c\x4b\x01\x00\x0a\x4c\x01\x00\x0a\x4d\x01\x00\x0a\x4e\x01"
      "\x00\x4f\x04\x50\x07\x51\x00\x52\x01\x53\x02\x54\x55\xff\x56\x57\x58\x12\x34\x59\x06\x59"
      "\x07\x48\x69\x00\x59\x08\x5a\xfe\x06\x07\x00\xff";
  const std::string piece(bytes, sizeof bytes - 1);
  std::string program;
  while (program.size() < size) program += piece;
  program.resize(size);
  return program;
}

Session on_terminal(Session session) {
  session.terminal = true;
  return session;
}

// The listing of `program` when read from a binary file by the same build.
std::string listing_from_file(const std::string& program) {
  Session session;
  session.arguments = {"PROG.BIN"};
  session.files["PROG.BIN"] = std::string(4, '\0') + program;
  const std::string listing = run_session(MELDOR_TEST_PORTS_PROGRAM, session).listing;
  EXPECT_EQ(program.empty(), listing.empty());
  return listing;
}

TEST(UploadEndToEnd, RealSizedProgram) {
  const std::string program = program_with_every_token(3000);
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, upload_of(program));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.requests, "\x01\x03");
  EXPECT_EQ(outcome.screen,
            banner + identified + "3000 Byte erfolgreich empfangen.\n\nProgrammende.\n");
  EXPECT_EQ(outcome.listing, listing_from_file(program));
  EXPECT_TRUE(same_settings(outcome.port_before, outcome.port_after));
}

TEST(UploadEndToEnd, EmptyProgram) {
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, upload_of(""));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.screen,
            banner + identified + "0 Byte erfolgreich empfangen.\n\nProgrammende.\n");
  EXPECT_EQ(outcome.listing, "");
}

TEST(UploadEndToEnd, NoAnswer) {
  Session session;
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.requests, "\x01");
  EXPECT_EQ(outcome.screen, banner + asking + " Antwortet nicht!\n");
  EXPECT_GT(outcome.first_request_to_exit, 0.75);
  EXPECT_LT(outcome.first_request_to_exit, 1.5);
}

TEST(UploadEndToEnd, IdentificationWithoutCarriageReturnOrWithLineFeedAfterIt) {
  for (const char* reply : {"CCTRL-BASIC 1.1", "CCTRL-BASIC 1.1\r\n"}) {
    Session session;
    session.replies['\x01'] = {0.05, reply, 0};
    const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.screen, banner + asking + " Antwortet nicht!\n") << reply;
  }
}

TEST(UploadEndToEnd, BrokenProgramReplies) {
  for (const char* reply : {"03\rabc", "3\rab", "3\rabcd"}) {
    Session session;
    session.replies['\x01'] = identification();
    session.replies['\x03'] = {0.05, reply, 0};
    const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.screen, transmission_error) << reply;
    EXPECT_EQ(outcome.listing, "");
  }
}

TEST(UploadEndToEnd, ControlBytesPassUnchanged) {
  const std::string program("\x1f\x0d\x0a\x1a\x11\x13\x00\x14\x11\x13\x1f\x7f\x80\xff\x00\xff", 16);
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, upload_of(program, 0));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.screen,
            banner + identified + "16 Byte erfolgreich empfangen.\n\nProgrammende.\n");
  EXPECT_EQ(outcome.listing, listing_from_file(program));
}

TEST(UploadEndToEnd, PortVanishesInTheMiddleOfTheReply) {
  // On a terminal, with a key pressed before, so that the cursor is hidden.
  Session session = upload_of(program_with_every_token(500));
  session.terminal = true;
  session.typing = {{0.02, "x"}};
  session.hang_up_after = 100;
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.screen, banner + asking + "\x1b[?25h\x1b[?25l" +
                                " Fertig!\nIch lese den CCONTROL-Code.\n"
                                "meldor: ./COM1: Verbindung zum Adapter verloren\n\x1b[?25h");
  EXPECT_EQ(outcome.listing, "");
  EXPECT_TRUE(same_settings(outcome.terminal_before, outcome.terminal_after));
}

// What the port held before the run (an adapter just plugged in, an
// earlier program) is dropped when it is opened.
TEST(UploadEndToEnd, StaleByteOnThePortIsDropped) {
  const std::string program = program_with_every_token(300);
  Session session = upload_of(program);
  session.stale_bytes = "x";
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.requests, "\x01\x03");
  EXPECT_EQ(outcome.screen,
            banner + identified + "300 Byte erfolgreich empfangen.\n\nProgrammende.\n");
  EXPECT_EQ(outcome.listing, listing_from_file(program));
}

// The port is the program's alone while it runs, and left as it was found:
// a program that had it open before may open it again afterwards, after a
// good upload, after Esc, after Ctrl-C and after a failure of the host (a
// request the port does not take).
TEST(UploadEndToEnd, PortLeftOpenToOthersAfterTheRun) {
  const struct {
    const char* what;
    std::vector<Typing> typing;
    bool port_output_suspended;
    int status;
  } ends[] = {
      {"upload", {}, false, 0},
      {"Esc", {{0.3, "\x1b"}}, false, 0},
      {"Ctrl-C", {{0.3, "\x03"}}, false, 128 + SIGINT},
      {"failure", {}, true, 1},
  };
  for (const auto& end : ends) {
    Session session = on_terminal(upload_of(program_with_every_token(1500)));
    session.port_held_open = true;
    session.typing = end.typing;
    session.port_output_suspended = end.port_output_suspended;
    const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
    EXPECT_EQ(outcome.status, end.status) << end.what;
    EXPECT_FALSE(outcome.port_exclusive_after) << end.what;
    EXPECT_TRUE(outcome.reopened) << end.what;
    EXPECT_TRUE(same_settings(outcome.port_before, outcome.port_after)) << end.what;
  }
}

// Whatever another program left on the line (flow control, a cooked line,
// 7E2 at 1200 baud), the controller finds it raw, 8N1 at 9600 baud without
// flow control at the first request; afterwards it is as it was found.
TEST(UploadEndToEnd, LineIsRawEightNOneWithoutFlowControlAndPutBackAfter) {
  const std::string program = program_with_every_token(300);
  Session session = upload_of(program);
  session.port_settings_of_another_program = true;
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.listing, listing_from_file(program));
  const termios& line = outcome.port_at_first_request;
  EXPECT_EQ(line.c_cflag & CRTSCTS, 0U);
  EXPECT_EQ(line.c_iflag & (IXON | IXOFF | IXANY), 0U);
  EXPECT_EQ(line.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK), 0U);
  EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0U);
  EXPECT_EQ(line.c_oflag & OPOST, 0U);
  EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB), static_cast<tcflag_t>(CS8));
  EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  EXPECT_EQ(cfgetispeed(&line), B9600);
  EXPECT_EQ(cfgetospeed(&line), B9600);
  EXPECT_EQ(line.c_cc[VMIN], 0);
  EXPECT_EQ(line.c_cc[VTIME], 0);
  EXPECT_NE(outcome.port_before.c_cflag & CRTSCTS, 0U);
  EXPECT_TRUE(same_settings(outcome.port_before, outcome.port_after));
}

// A port that another program has taken for its exclusive use before the
// run (only root can open it then) is still that program's alone after it,
// after a good upload and after an end by a signal.
TEST(UploadEndToEnd, ExclusiveUseOfAnotherProgramStaysAfterTheRun) {
  if (!can_run_as_another_user()) {
    GTEST_SKIP() << "needs root to open a port that another program holds exclusively";
  }
  for (const int signal : {0, SIGTERM}) {
    Session session = upload_of(program_with_every_token(1500));
    session.port_exclusive_before = true;
    session.signal = signal;
    session.signal_at = 1;
    const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
    EXPECT_EQ(outcome.status, signal == 0 ? 0 : 128 + signal) << signal;
    // What the controller sends after an end by a signal may come back to it
    // by the old settings, which echo.
    EXPECT_EQ(outcome.requests.substr(0, 2), "\x01\x03") << signal;
    EXPECT_TRUE(outcome.port_exclusive_after) << signal;
  }
}

TEST(UploadEndToEnd, PortInUse) {
  Session session = upload_of("");
  session.port_in_use = true;
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.requests, "");
  EXPECT_EQ(outcome.screen, banner +
                                "Ich hole den EEPROM-Inhalt der \x81"
                                "ber COM1 angeschlossenen "
                                "C-Control.\nmeldor: ./COM1: wird von einem anderen Programm "
                                "benutzt\n");
}

// --- replies that never end, and requests the port does not take -------------

TEST(UploadEndToEnd, IdentificationThatNeverEndsIsJudgedAtItsBound) {
  Session session;
  // Far more than the longest reply, at the speed of the pseudo-terminal:
  // the line would not fall silent for many seconds.
  session.replies['\x01'] = {0.05, "CCTRL-BASIC " + std::string(2000000, 'x'), 0};
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 0);
  // No program request; what follows the identification request is the
  // flood echoed once the port has its old settings back.
  EXPECT_EQ(outcome.requests.substr(0, 1), "\x01");
  EXPECT_EQ(outcome.requests.find('\x03'), std::string::npos);
  EXPECT_EQ(outcome.screen, banner + asking + " Antwortet nicht!\n");
  EXPECT_LT(outcome.first_request_to_exit, 10);
}

TEST(UploadEndToEnd, CountLineAboveTheAddressSpaceIsRefusedWhenRead) {
  for (const std::size_t count : {std::size_t{65533}, std::size_t{70000}}) {
    Session session = upload_of(program_with_every_token(count));
    const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.screen, transmission_error) << count;
    EXPECT_EQ(outcome.listing, "");
    EXPECT_LT(outcome.program_request_to_exit, 0.5) << count;
  }
}

TEST(UploadEndToEnd, LargestProgramFillsTheAddressSpace) {
  const Outcome outcome =
      run_session(MELDOR_TEST_PORTS_PROGRAM, upload_of(std::string(65532, '\x00'), 0));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.screen,
            banner + identified + "65532 Byte erfolgreich empfangen.\n\nProgrammende.\n");
  EXPECT_EQ(outcome.listing.substr(0, 27), "0004: 00          NOP\r\n0005");
  EXPECT_EQ(outcome.listing.substr(outcome.listing.size() - 23), "ffff: 00          NOP\r\n");
}

TEST(UploadEndToEnd, RequestThePortDoesNotTakeFailsAfterTwoSeconds) {
  Session session = upload_of("");
  session.port_output_suspended = true;
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.requests, "");
  EXPECT_EQ(outcome.screen, banner +
                                "Ich hole den EEPROM-Inhalt der \x81"
                                "ber COM1 angeschlossenen C-Control.\n"
                                "meldor: ./COM1: Connection timed out\n");
  EXPECT_GT(outcome.start_to_exit, 2);
  EXPECT_LT(outcome.start_to_exit, 4);
  EXPECT_TRUE(same_settings(outcome.port_before, outcome.port_after));
}

// --- on a terminal: keys, Ctrl-C, and what is left behind ----------------------

constexpr char show_cursor[] = "\x1b[?25h";
constexpr char hide_cursor[] = "\x1b[?25l";

TEST(UploadOnTerminal, EscEndsTheRunWithBreak) {
  Session session = on_terminal(Session{});
  session.replies['\x01'] = {5, "too late", 0};
  session.typing = {{0.3, "\x1b"}};
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.screen,
            banner + asking + show_cursor + hide_cursor + "**BREAK**\n" + show_cursor);
  EXPECT_LT(outcome.first_request_to_exit, 0.75);
  EXPECT_TRUE(same_settings(outcome.terminal_before, outcome.terminal_after));
  EXPECT_TRUE(same_settings(outcome.port_before, outcome.port_after));
}

TEST(UploadOnTerminal, EscPressedTwiceWithinOnePollIsEsc) {
  Session session = on_terminal(Session{});
  session.replies['\x01'] = {5, "too late", 0};
  session.typing = {{0.3, "\x1b\x1b"}};
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.screen,
            banner + asking + show_cursor + hide_cursor + "**BREAK**\n" + show_cursor);
  EXPECT_LT(outcome.first_request_to_exit, 0.75);
}

TEST(UploadOnTerminal, EscBreaksWhileThePortTakesNoRequest) {
  Session session = on_terminal(upload_of(""));
  session.port_output_suspended = true;
  session.type_from_start = true;
  session.typing = {{0.5, "\x1b"}};
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.screen, banner +
                                "Ich hole den EEPROM-Inhalt der \x81"
                                "ber COM1 angeschlossenen C-Control.\n" +
                                show_cursor + hide_cursor + "**BREAK**\n" + show_cursor);
  EXPECT_LT(outcome.start_to_exit, 2);
  EXPECT_TRUE(same_settings(outcome.terminal_before, outcome.terminal_after));
}

// Ctrl-Z, then fg: the terminal is the shell's while the program is stopped,
// and the program's again when it goes on, so Esc still breaks.
TEST(UploadOnTerminal, StoppedAndContinuedInTheForeground) {
  Session session = on_terminal(Session{});
  // A chatty line that never falls silent.
  session.replies['\x01'] = {0.05, std::string(100, 'x'), 5};
  session.typing = {{0.3, "x"}, {0.6, "\x1a"}, {1.8, "\x1b"}};
  session.resumes = {{0.5, true}};
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 0);
  const std::string key = std::string(show_cursor) + hide_cursor;
  EXPECT_EQ(outcome.screen,
            banner + asking + key + show_cursor + hide_cursor + key + "**BREAK**\n" + show_cursor);
  ASSERT_EQ(outcome.terminal_while_stopped.size(), 1U);
  EXPECT_TRUE(same_settings(outcome.terminal_while_stopped[0], outcome.terminal_before));
  EXPECT_TRUE(same_settings(outcome.terminal_before, outcome.terminal_after));
  EXPECT_LT(outcome.first_request_to_exit, 3);
}

// Ctrl-Z, then bg: the upload goes on in the background and ends without
// stopping again, leaving the terminal as the shell has it.
TEST(UploadOnTerminal, StoppedAndContinuedInTheBackground) {
  Session session = on_terminal(upload_of(program_with_every_token(300)));
  session.replies['\x01'].bytes_per_second = 10;  // over the stop
  session.typing = {{0.3, "x"}, {0.6, "\x1a"}};
  session.resumes = {{0.2, false}};
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 0);
  const std::string key = std::string(show_cursor) + hide_cursor;
  EXPECT_EQ(outcome.screen, banner + asking + key + show_cursor +
                                " Fertig!\nIch lese den CCONTROL-Code.\n"
                                "300 Byte erfolgreich empfangen.\n\nProgrammende.\n" +
                                show_cursor);
  ASSERT_EQ(outcome.terminal_while_stopped.size(), 1U);
  EXPECT_TRUE(same_settings(outcome.terminal_while_stopped[0], outcome.terminal_before));
  EXPECT_TRUE(same_settings(outcome.terminal_before, outcome.terminal_after));
  EXPECT_TRUE(same_settings(outcome.port_before, outcome.port_after));
}

TEST(UploadOnTerminal, OtherKeysAndCursorKeysAreDropped) {
  Session session = on_terminal(upload_of(program_with_every_token(200)));
  session.typing = {{0.02, "x"}, {0.3, "\x1b[A"}, {0.6, "\x1bOP"}};
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 0);
  const std::string key = std::string(show_cursor) + hide_cursor;
  EXPECT_EQ(outcome.screen, banner + asking + key + key + key +
                                " Fertig!\nIch lese den CCONTROL-Code.\n"
                                "200 Byte erfolgreich empfangen.\n\nProgrammende.\n" +
                                show_cursor);
  EXPECT_TRUE(same_settings(outcome.terminal_before, outcome.terminal_after));
}

TEST(UploadOnTerminal, CtrlCEndsTheRunAndRestoresTerminalAndPort) {
  Session session = on_terminal(upload_of(program_with_every_token(2000)));
  session.typing = {{0.2, "x"}, {1.5, "\x03"}};
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 128 + SIGINT);
  EXPECT_EQ(outcome.screen.substr(outcome.screen.size() - 6), show_cursor);
  EXPECT_TRUE(same_settings(outcome.terminal_before, outcome.terminal_after));
  EXPECT_TRUE(same_settings(outcome.port_before, outcome.port_after));
}

// Ctrl-C, a kill, a hang-up of the terminal and a quit (Ctrl-\) during the
// upload: the run ends by that signal, with the cursor shown again, the terminal
// and the port as they were, and the port open to others again.
TEST(UploadOnTerminal, FatalSignalsPutTerminalAndPortBack) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    Session session = on_terminal(upload_of(program_with_every_token(2000)));
    session.typing = {{0.2, "x"}};  // a key press leaves the cursor hidden
    session.signal = signal;
    session.signal_at = 1;
    const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
    EXPECT_EQ(outcome.status, 128 + signal) << signal;
    // What the controller sends after the end may come back to it by the
    // old settings, which echo.
    EXPECT_EQ(outcome.requests.substr(0, 2), "\x01\x03") << signal;
    ASSERT_GE(outcome.screen.size(), 6U) << signal;
    EXPECT_EQ(outcome.screen.substr(outcome.screen.size() - 6), show_cursor) << signal;
    EXPECT_TRUE(same_settings(outcome.terminal_before, outcome.terminal_after)) << signal;
    EXPECT_TRUE(same_settings(outcome.port_before, outcome.port_after)) << signal;
    EXPECT_FALSE(outcome.port_exclusive_after) << signal;
  }
}

// A terminal that cannot take escape sequences (an editor's shell buffer, a
// serial console) gets none.
TEST(UploadOnTerminal, NoCursorSequencesWhereTheTerminalTakesNone) {
  const char* const terms[] = {"dumb", "", nullptr};
  for (const char* term : terms) {
    Session session = on_terminal(Session{});
    session.replies['\x01'] = {5, "too late", 0};
    session.typing = {{0.3, "x"}, {0.6, "\x1b"}};
    // Unset: the harness gives one, which env takes away again.
    if (term != nullptr) session.environment["TERM"] = term;
    if (term == nullptr) session.wrapper = {"/usr/bin/env", "-u", "TERM"};
    const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.screen, banner + asking + "**BREAK**\n") << (term ? term : "unset");
    EXPECT_TRUE(same_settings(outcome.terminal_before, outcome.terminal_after));
  }
}

// In the background the terminal is no keyboard: a key typed there neither
// stops the upload (by SIGTTIN) nor reaches it, and Esc does not break it.
TEST(UploadOnTerminal, KeysTypedWhileTheUploadRunsInTheBackgroundAreLeftAlone) {
  Session session = on_terminal(upload_of(program_with_every_token(600)));
  session.in_background = true;
  // Whole lines: the terminal, in the shell's canonical mode, has a key to
  // read only with the line end behind it.
  session.typing = {{0.1, "\x1b\n"}, {0.5, "x\n"}};
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, session);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.requests, "\x01\x03");
  // The terminal, in the shell's modes, echoes what is typed.
  EXPECT_EQ(outcome.screen, banner + asking + "^[\nx\n Fertig!\nIch lese den CCONTROL-Code.\n" +
                                "600 Byte erfolgreich empfangen.\n\nProgrammende.\n");
  EXPECT_TRUE(outcome.terminal_while_stopped.empty());
  EXPECT_TRUE(same_settings(outcome.terminal_before, outcome.terminal_after));
}

TEST(UploadOnTerminal, TerminalUntouchedAfterNoAnswer) {
  const Outcome outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, on_terminal(Session{}));
  EXPECT_EQ(outcome.screen, banner + asking + " Antwortet nicht!\n");
  EXPECT_TRUE(same_settings(outcome.terminal_before, outcome.terminal_after));
}

// --- a listing shown on the terminal ---------------------------------------------

TEST(ListingOnTerminal, EmptyLineBeforeTheEndAndUtf8Texts) {
  Session session;
  session.terminal = true;
  session.listing_on_terminal = true;
  session.locale = "C.UTF-8";
  session.arguments = {"P.BIN"};
  session.files["P.BIN"] = std::string("\0\0\0\0\x1f\x84\x00\x00", 8);
  const Outcome outcome = run_session(MELDOR_PROGRAM, session);
  EXPECT_EQ(outcome.status, 0);
  const std::string end =
      "Es wurden 4 Byte CCONTROL-Code eingelesen.\n\n"
      "0004: 1f 84 00    PRINT \"\xC3\xA4\",0\r\n"
      "0007: 00          NOP\r\n"
      "\nProgrammende.\n";
  ASSERT_GE(outcome.screen.size(), end.size());
  EXPECT_EQ(outcome.screen.substr(outcome.screen.size() - end.size()), end);
}

// --- the strict status --------------------------------------------------------

// With MELDOR_STATUS=strict an upload that ends with a message instead of a
// listing exits 2; a listing, a failure of the host and a reader that has
// gone keep their statuses, and the screen is the same as without it.
TEST(StrictStatus, EndsOfAnUpload) {
  Session listing = upload_of("\xff");
  Session no_answer;
  Session broken = upload_of("");
  broken.replies['\x03'] = {0.05, "3\rab", 0};
  Session esc = on_terminal(Session{});
  esc.replies['\x01'] = {5, "too late", 0};
  esc.typing = {{0.3, "\x1b"}};
  Session port_in_use = upload_of("");
  port_in_use.port_in_use = true;
  Session without_reader = upload_of(program_with_every_token(3000));
  without_reader.listing_without_reader = true;
  const struct {
    const char* name;
    Session session;
    int status;
  } cases[] = {
      {"listing", listing, 0},         {"no answer", no_answer, 2},
      {"broken reply", broken, 2},     {"Esc", esc, 2},
      {"port in use", port_in_use, 1}, {"reader gone", without_reader, 128 + SIGPIPE},
  };
  for (const auto& c : cases) {
    Session strict = c.session;
    strict.environment["MELDOR_STATUS"] = "strict";
    const Outcome plain_outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, c.session);
    const Outcome strict_outcome = run_session(MELDOR_TEST_PORTS_PROGRAM, strict);
    EXPECT_EQ(strict_outcome.status, c.status) << c.name;
    EXPECT_EQ(plain_outcome.status, c.status == 2 ? 0 : c.status) << c.name;
    EXPECT_EQ(strict_outcome.screen, plain_outcome.screen) << c.name;
    EXPECT_EQ(strict_outcome.listing, plain_outcome.listing) << c.name;
  }
}

// --- texts of the host on the terminal ----------------------------------------

// C0 and DEL, the C1 controls in UTF-8 (U+009B is a CSI for many
// terminals), a lone C1 byte and bytes that are not UTF-8: each shown as
// "?" on a terminal, in a UTF-8 locale and in the C locale alike; the
// letters of UTF-8 stay. Into a file the bytes go as they are.
TEST(HostTexts, ControlCharactersShownOnTheTerminalKeptInFiles) {
  const std::string name =
      "A\x1b]0;X\x07"
      "B\x7f\t\xC2\x9B"
      "2J\x9B"
      "2J\xC3\xBC\xFF\xC3";
  Session session;
  session.arguments = {name};
  session.terminal = true;
  for (const char* locale : {"C", "C.UTF-8"}) {
    session.locale = locale;
    const Outcome terminal = run_session(MELDOR_PROGRAM, session);
    EXPECT_EQ(terminal.status, 0);
    const std::string own_banner = std::string(locale) == "C"
                                       ? banner
                                       : "\nTarvix-Disassembler V2.00 QZ\n"
                                         "Freie Software unter der MIT-Lizenz, ohne jede "
                                         "Gew\xC3\xA4hrleistung.\n\n";
    EXPECT_EQ(terminal.screen, own_banner +
                                   "Eingabedatei: \"A?]0;X?B???2J?2J\xC3\xBC??.DAT\"\n"
                                   "Die Datei A?]0;X?B???2J?2J\xC3\xBC??.DAT existiert nicht.\n")
        << locale;
  }
  session.locale = "C";
  session.terminal = false;
  const Outcome file = run_session(MELDOR_PROGRAM, session);
  EXPECT_EQ(file.screen, banner + "Eingabedatei: \"" + name + ".DAT\"\nDie Datei " + name +
                             ".DAT existiert nicht.\n");
}

// A line end in a port's name is the host's text like any other control
// character: the failure stays one line, and the line that leads to the
// ports follows on a line of its own.
TEST(HostTexts, LineEndInAPortNameStaysInItsLine) {
  Session session;
  session.terminal = true;
  session.environment["MELDOR_COM1"] = "./A\nmeldor: B";
  const Outcome outcome = run_session(MELDOR_PROGRAM, session);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.screen.find("\nmeldor: ./A?meldor: B: No such file or directory\n"
                                "meldor: Keine serielle Schnittstelle gefunden; "),
            std::string::npos)
      << outcome.screen;
}

}  // namespace
}  // namespace meldor::testing
