// What the program changed on the terminal and the serial port, put back also
// when a signal (Ctrl-C, a hang-up, a kill) ends the run.
#pragma once

struct termios;

namespace meldor {

enum class RestoreSlot { keyboard = 0, serial_port = 1 };

// From now on a fatal signal sets `fd` back to `saved` before the program
// ends; forget_terminal_settings undoes that.
void remember_terminal_settings(RestoreSlot slot, int fd, const termios& saved);
void forget_terminal_settings(RestoreSlot slot);
// Whether a fatal signal must show the cursor again.
void remember_cursor_hidden(bool hidden);

// Restores what is remembered and ends the program as killed by
// `signal_number` (status 128 + the number in a shell).
[[noreturn]] void end_by_signal(int signal_number);

// Installs the handler for SIGINT, SIGTERM, SIGHUP and SIGQUIT: it restores
// what is remembered and then ends the program by the same signal.
void install_restoring_signal_handlers();

}  // namespace meldor
