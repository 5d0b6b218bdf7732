/*
 * Puts the terminal settings and the cursor back before a signal ends the process. The remember
 * and forget functions keep file-wide state, which restore_and_end reads both as the installed
 * handler and when end_by_signal calls it directly.
 */
#include "platform/posix/restore.hpp"

#include <termios.h>
#include <unistd.h>
#include <csignal>

namespace meldor {

namespace {

struct Slot {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  termios saved{};
};

Slot slots[2];
volatile sig_atomic_t cursor_hidden = 0;

constexpr int fatal_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Only async-signal-safe calls here.
extern "C" void restore_and_end(int signal_number) {
  for (Slot& slot : slots) {
    if (slot.active != 0) {
      ::tcsetattr(slot.fd, TCSANOW, &slot.saved);
    }
  }
  if (cursor_hidden != 0) {
    constexpr char show[] = "\x1b[?25h";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, show, sizeof show - 1);
  }
  // In the handler this signal is blocked, so the raised one stays pending and kills the process
  // by default action once the handler returns.
  static_cast<void>(::signal(signal_number, SIG_DFL));
  static_cast<void>(::raise(signal_number));
}

}  // namespace

void end_by_signal(int signal_number) {
  sigset_t only{};
  sigemptyset(&only);
  // A blocked signal would only stay pending after raise, and the process would end through _exit
  // instead, with 130 for SIGINT (2).
  sigaddset(&only, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  restore_and_end(signal_number);
  ::_exit(128 + signal_number);  // the signal was ignored by force; end as it would
}

void remember_terminal_settings(RestoreSlot slot, int fd, const termios& saved) {
  Slot& s = slots[static_cast<int>(slot)];
  // Inactive before the fields change and active only after, because a signal can interrupt the
  // update.
  s.active = 0;
  s.fd = fd;
  s.saved = saved;
  s.active = 1;
}

void forget_terminal_settings(RestoreSlot slot) { slots[static_cast<int>(slot)].active = 0; }

void remember_cursor_hidden(bool hidden) { cursor_hidden = hidden ? 1 : 0; }

void install_restoring_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = restore_and_end;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : fatal_signals) {
    // All four are blocked while the handler runs, so a second one cannot interrupt the restoring.
    sigaddset(&action.sa_mask, signal_number);
  }
  for (const int signal_number : fatal_signals) {
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace meldor
