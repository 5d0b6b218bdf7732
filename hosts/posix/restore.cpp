#include "hosts/posix/restore.hpp"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace meldor {

namespace {

// A slot's fields are written while it is not active; the signal fence
// before it is made active keeps those writes in front, so a handler that
// sees it active sees them all.
struct Slot {
  volatile sig_atomic_t active = 0;
  int fd = -1;
  termios saved{};
  bool exclusive = false;
};

void make_active(Slot& slot) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot.active = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

Slot slots[2];
volatile sig_atomic_t cursor_hidden = 0;

// The keyboard's waiting mode: wanted between enter and leave, and set while
// `slots[keyboard]` is active.
volatile sig_atomic_t waiting_wanted = 0;
termios waiting_mode{};
// The cursor was shown for a stop and is hidden again on continuing.
volatile sig_atomic_t cursor_shown_for_stop = 0;

constexpr int fatal_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

Slot& keyboard_slot() { return slots[static_cast<int>(RestoreSlot::keyboard)]; }

// Writes an escape sequence to the screen; only async-signal-safe calls.
void write_sequence(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(STDERR_FILENO, bytes, size);
    if (done < 0 && errno == EINTR) {
      continue;
    }
    if (done <= 0) {
      return;
    }
    bytes += done;
    size -= static_cast<std::size_t>(done);
  }
}

constexpr char show_cursor[] = "\x1b[?25h";
constexpr char hide_cursor[] = "\x1b[?25l";

// Changes to the terminal made from the background would stop the program
// by SIGTTOU; with SIGTTOU blocked they simply happen. Async-signal-safe.
class TerminalOutputAllowed {
 public:
  TerminalOutputAllowed() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old_);
  }
  ~TerminalOutputAllowed() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  TerminalOutputAllowed(const TerminalOutputAllowed&) = delete;
  TerminalOutputAllowed& operator=(const TerminalOutputAllowed&) = delete;

 private:
  sigset_t old_{};
};

// Keeps the job-control handlers out while the program changes the state
// they read.
class JobControlHeld {
 public:
  JobControlHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTSTP);
    sigaddset(&held, SIGCONT);
    sigprocmask(SIG_BLOCK, &held, &old_);
  }
  ~JobControlHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  JobControlHeld(const JobControlHeld&) = delete;
  JobControlHeld& operator=(const JobControlHeld&) = delete;

 private:
  sigset_t old_{};
};

// Puts back the terminal modes the keyboard had, and shows the cursor.
void give_terminal_back() {
  const TerminalOutputAllowed allowed;
  Slot& slot = keyboard_slot();
  if (slot.active != 0) {
    ::tcsetattr(slot.fd, TCSANOW, &slot.saved);
    slot.active = 0;
  }
  if (cursor_hidden != 0 && cursor_shown_for_stop == 0) {
    write_sequence(show_cursor, sizeof show_cursor - 1);
    cursor_shown_for_stop = 1;
  }
}

// Sets the waiting mode and hides the cursor again, if the program holds
// the terminal's foreground.
void take_terminal_again() {
  Slot& slot = keyboard_slot();
  if (waiting_wanted == 0 || !in_foreground(slot.fd)) {
    return;
  }
  const TerminalOutputAllowed allowed;
  if (slot.active == 0) {
    // Active first: a signal that comes before the mode is set puts back
    // what the terminal has anyway.
    make_active(slot);
    ::tcsetattr(slot.fd, TCSANOW, &waiting_mode);
  }
  if (cursor_shown_for_stop != 0) {
    if (cursor_hidden != 0) {
      write_sequence(hide_cursor, sizeof hide_cursor - 1);
    }
    cursor_shown_for_stop = 0;
  }
}

extern "C" void restore_and_end(int signal_number) {
  {
    const TerminalOutputAllowed allowed;
    for (Slot& slot : slots) {
      if (slot.active != 0) {
        ::tcsetattr(slot.fd, TCSANOW, &slot.saved);
        if (slot.exclusive) {
          ::ioctl(slot.fd, TIOCNXCL);
        }
      }
    }
    if (cursor_hidden != 0 && cursor_shown_for_stop == 0) {
      write_sequence(show_cursor, sizeof show_cursor - 1);
    }
  }
  static_cast<void>(::signal(signal_number, SIG_DFL));
  static_cast<void>(::raise(signal_number));
}

void install_stop_handler();

extern "C" void restore_and_stop(int /*signal_number*/) {
  const int saved_errno = errno;
  give_terminal_back();
  // Stop as the default action would; the program goes on here when it is
  // continued (or at once, when the stop is not allowed: an orphaned
  // process group).
  static_cast<void>(::signal(SIGTSTP, SIG_DFL));
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  static_cast<void>(::raise(SIGTSTP));
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  install_stop_handler();
  take_terminal_again();
  errno = saved_errno;
}

extern "C" void continued(int /*signal_number*/) {
  const int saved_errno = errno;
  take_terminal_again();
  errno = saved_errno;
}

void install(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int blocked : fatal_signals) {
    sigaddset(&action.sa_mask, blocked);
  }
  sigaddset(&action.sa_mask, SIGTSTP);
  sigaddset(&action.sa_mask, SIGCONT);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal_number, &action, nullptr);
}

void install_stop_handler() { install(SIGTSTP, restore_and_stop); }

}  // namespace

void end_by_signal(int signal_number) {
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  restore_and_end(signal_number);
  ::_exit(128 + signal_number);  // the signal was ignored by force; end as it would
}

void remember_terminal_settings(RestoreSlot slot, int fd, const termios& saved, bool exclusive) {
  install_restoring_signal_handlers();
  Slot& s = slots[static_cast<int>(slot)];
  s.active = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  s.fd = fd;
  s.saved = saved;
  s.exclusive = exclusive;
  make_active(s);
}

void forget_terminal_settings(RestoreSlot slot) { slots[static_cast<int>(slot)].active = 0; }

void remember_cursor_hidden(bool hidden) {
  if (hidden) {
    install_restoring_signal_handlers();
  }
  const JobControlHeld held;
  cursor_hidden = hidden ? 1 : 0;
  cursor_shown_for_stop = 0;
}

bool in_foreground(int fd) { return ::tcgetpgrp(fd) == ::getpgrp(); }

void enter_waiting_mode(int fd, const termios& saved, const termios& waiting) {
  install_restoring_signal_handlers();
  const JobControlHeld held;
  Slot& slot = keyboard_slot();
  slot.active = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot.fd = fd;
  slot.saved = saved;
  slot.exclusive = false;
  waiting_mode = waiting;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  waiting_wanted = 1;
  take_terminal_again();
}

void leave_waiting_mode() {
  const JobControlHeld held;
  waiting_wanted = 0;
  Slot& slot = keyboard_slot();
  if (slot.active != 0) {
    const TerminalOutputAllowed allowed;
    ::tcsetattr(slot.fd, TCSANOW, &slot.saved);
    slot.active = 0;
  }
}

void install_restoring_signal_handlers() {
  static bool installed = false;
  if (installed) {
    return;
  }
  installed = true;
  for (const int signal_number : fatal_signals) {
    install(signal_number, restore_and_end);
  }
  install_stop_handler();
  install(SIGCONT, continued);
}

}  // namespace meldor
