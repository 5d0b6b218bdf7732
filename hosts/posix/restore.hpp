// What the program changed on the terminal and the serial port, put back also
// when a signal (Ctrl-C, a hang-up, a kill) ends the run, and around a stop
// by job control (Ctrl-Z, then fg or bg).
#pragma once

struct termios;

namespace meldor {

enum class RestoreSlot { keyboard = 0, serial_port = 1 };

// From now on a fatal signal sets `fd` back to `saved` before the program
// ends, and with `exclusive` gives up its exclusive use (TIOCNXCL);
// forget_terminal_settings undoes that.
void remember_terminal_settings(RestoreSlot slot, int fd, const termios& saved,
                                bool exclusive = false);
void forget_terminal_settings(RestoreSlot slot);
// Whether the program has hidden the cursor: shown again by a fatal signal
// and while the program is stopped.
void remember_cursor_hidden(bool hidden);

// Restores what is remembered and ends the program as killed by
// `signal_number` (status 128 + the number in a shell).
[[noreturn]] void end_by_signal(int signal_number);

// The keyboard terminal `fd` gives key presses in `waiting` mode until
// leave_waiting_mode; `saved` is the mode it had. The mode is set whenever
// the program holds the terminal's foreground: now, and again each time it
// continues there after a stop. A stop puts `saved` back first; in the
// background the terminal is left alone.
void enter_waiting_mode(int fd, const termios& saved, const termios& waiting);
void leave_waiting_mode();

// Whether the program's process group holds the foreground of terminal `fd`.
bool in_foreground(int fd);

// Installs the handlers, once: SIGINT, SIGTERM, SIGHUP and SIGQUIT restore
// what is remembered and then end the program by the same signal; SIGTSTP
// restores the terminal and stops; SIGCONT sets the waiting mode again.
// The functions above install them before the first thing they remember,
// so that a run which changes nothing (a listing of a file) spends no
// system calls on them.
void install_restoring_signal_handlers();

}  // namespace meldor
