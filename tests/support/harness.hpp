// Runs the program with its serial port and, if asked, its terminal on
// pseudo-terminals that the test creates, and plays the controller on the
// other side of the line.
#pragma once

#include <termios.h>
#include <map>
#include <string>
#include <vector>

namespace meldor::testing {

// Bytes the controller sends after a request: `delay` seconds after the
// request came, then paced at `bytes_per_second` (0: all at once).
struct Reply {
  double delay = 0.05;
  std::string bytes;
  double bytes_per_second = 0;
};

// Bytes typed on the terminal `at` seconds after the first request came.
struct Typing {
  double at;
  std::string bytes;
};

// How the shell continues the stopped program: after `after` seconds, in the
// foreground (fg) or in the background (bg).
struct Resume {
  double after;
  bool foreground;
};

struct Session {
  std::vector<std::string> arguments = {"1"};
  std::map<char, Reply> replies;  // by request byte
  std::vector<Typing> typing;
  // The controller side goes away after sending this many bytes of the
  // program reply (negative: never).
  long hang_up_after = -1;
  // Standard input and the screen on a terminal (otherwise /dev/null and a
  // file); with `listing_on_terminal` standard output too.
  bool terminal = false;
  bool listing_on_terminal = false;
  // Another program holds the port.
  bool port_in_use = false;
  // Standard output is a pipe whose reader has gone.
  bool listing_without_reader = false;
  std::string locale = "C";
  // More environment (TERM is xterm unless given here); each variable of
  // `port_variables` names the controller's pseudo-terminal.
  std::map<std::string, std::string> environment;
  std::vector<std::string> port_variables;
  // The controller's pseudo-terminal belongs to this group, which may read
  // and write it, and the program runs as a user outside it (nobody).
  std::string port_group;
  // The port takes no byte from the program (its output is suspended).
  bool port_output_suspended = false;
  // With `resumes`, the program runs on the terminal as a job of a small
  // shell: each time it stops (Ctrl-Z typed), the shell notes the terminal's
  // modes, puts its own back as shells do, and continues the program as the
  // next entry says; a stop with no entry left kills it.
  std::vector<Resume> resumes;
  // Typing is timed from the start instead of from the first request.
  bool type_from_start = false;
  // The program runs on the terminal as a job in the background from its
  // start (a small shell keeps the foreground); a stop kills it.
  bool in_background = false;
  // Bytes the port holds before the program opens it.
  std::string stale_bytes;
  // Another program has the port open from before the run to its end
  // (without a lock); Outcome::reopened tells whether it could open it
  // once more after the run.
  bool port_held_open = false;
  // The port as another program left it: hardware and software flow
  // control on (CRTSCTS, IXON, IXOFF, IXANY), a canonical line with echo,
  // 7 data bits, even parity, 2 stop bits, 1200 baud.
  bool port_settings_of_another_program = false;
  // Another program has taken the port for its exclusive use (TIOCEXCL)
  // before the run, and keeps it so.
  bool port_exclusive_before = false;
  // `signal` is sent to the program `signal_at` seconds after the first
  // request (0: none).
  int signal = 0;
  double signal_at = 0;
  // Words run in front of the program, such as a measuring /usr/bin/time.
  std::vector<std::string> wrapper;
  std::map<std::string, std::string> files;  // put into the program's folder
  double time_limit = 20;
};

struct Outcome {
  std::string listing;                 // standard output, when not on the terminal
  std::string screen;                  // standard error or all the terminal showed
  std::string requests;                // bytes the program sent to the controller
  std::string port_device;             // the controller's pseudo-terminal
  int status = -1;                     // exit status, or 128 + signal
  double first_request_to_exit = 0;    // seconds
  double program_request_to_exit = 0;  // from the request byte 03
  double start_to_exit = 0;
  std::vector<termios> terminal_while_stopped;  // under job control
  termios terminal_before{};
  termios terminal_after{};
  termios port_before{};
  termios port_after{};
  termios port_at_first_request{};    // as the controller found the line
  bool port_exclusive_after = false;  // TIOCEXCL still set on the port
  bool reopened = false;              // see Session::port_held_open
};

// Runs `program` (a build whose COM ports are ./COM1 to ./COM4) in a fresh
// folder where ./COM1 leads to the controller's pseudo-terminal.
Outcome run_session(const std::string& program, const Session& session);

bool same_settings(const termios& a, const termios& b);

// A pseudo-terminal whose slave is granted but not unlocked: opening the
// slave fails with EIO, as a device node without its hardware does.
// `slave` is its path, empty when none could be made.
class LockedPseudoTerminal {
 public:
  LockedPseudoTerminal();
  ~LockedPseudoTerminal();
  LockedPseudoTerminal(const LockedPseudoTerminal&) = delete;
  LockedPseudoTerminal& operator=(const LockedPseudoTerminal&) = delete;
  std::string slave;

 private:
  int master_ = -1;
};

// Whether sessions can run the program as another user (Session::port_group):
// only root can.
bool can_run_as_another_user();

}  // namespace meldor::testing
