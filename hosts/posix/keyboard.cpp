/*
 * Takes key presses from standard input without blocking, and supplies a monotonic clock.
 * start_waiting passes the old and the changed terminal modes to enter_waiting_mode; stop_waiting,
 * which the destructor also calls, undoes that. key_waiting and read_key both first move the
 * arrived bytes into pending_, from which first_key_press takes one key at a time.
 */
#include "hosts/posix/keyboard.hpp"

#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <ctime>

#include "hosts/posix/restore.hpp"
#include "platform/key_presses.hpp"

namespace meldor {

// --- keyboard --------------------------------------------------------------

struct SavedTerminal {
  termios settings{};
};

PosixKeyboard::PosixKeyboard() : saved_(std::make_unique<SavedTerminal>()) {}

bool PosixKeyboard::terminal() {
  if (!terminal_) {
    terminal_ = ::isatty(STDIN_FILENO) == 1;
  }
  return *terminal_;
}

PosixKeyboard::~PosixKeyboard() { stop_waiting(); }

void PosixKeyboard::start_waiting() {
  // A repeated call returns before tcgetattr, which would otherwise overwrite the saved settings
  // with the waiting mode.
  if (waiting_ || !terminal() || ::tcgetattr(STDIN_FILENO, &saved_->settings) != 0) {
    return;
  }
  termios keys = saved_->settings;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keys.c_lflag |= ISIG;
  // With VMIN and VTIME both 0, a read returns at once even when no byte is there.
  keys.c_cc[VMIN] = 0;
  keys.c_cc[VTIME] = 0;
  enter_waiting_mode(STDIN_FILENO, saved_->settings, keys);
  waiting_ = true;
}

void PosixKeyboard::stop_waiting() {
  if (!waiting_) {
    return;
  }
  leave_waiting_mode();
  waiting_ = false;
}

void PosixKeyboard::take_arrived_bytes() {
  // A terminal whose foreground is another process group (the program runs
  // in the background) is no keyboard: reading it would stop the program.
  if (!terminal() || !in_foreground(STDIN_FILENO)) {
    return;
  }
  pollfd watch{STDIN_FILENO, POLLIN, 0};
  while (::poll(&watch, 1, 0) == 1 && (watch.revents & POLLIN) != 0) {
    char bytes[64];
    const ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (got <= 0) {
      return;
    }
    pending_.append(bytes, static_cast<std::size_t>(got));
    // The oldest bytes go first: 4090 pending and 64 new make 4154, so 58 are dropped.
    if (pending_.size() > 4096) {
      pending_.erase(0, pending_.size() - 4096);  // nobody types that fast
    }
  }
}

bool PosixKeyboard::key_waiting() {
  take_arrived_bytes();
  return !pending_.empty();
}

int PosixKeyboard::read_key() {
  take_arrived_bytes();
  const auto [key, length] = first_key_press(pending_);
  pending_.erase(0, length);
  return key;
}

// --- clock -----------------------------------------------------------------

double PosixClock::now() {
  timespec time{};
  ::clock_gettime(CLOCK_MONOTONIC, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

void PosixClock::pause(double seconds) {
  timespec rest{};
  rest.tv_sec = static_cast<time_t>(seconds);
  rest.tv_nsec = static_cast<long>(std::lround((seconds - static_cast<double>(rest.tv_sec)) * 1e9));
  // An interrupted nanosleep stores the time left in `rest`, so the loop sleeps only the
  // remainder.
  while (::nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

}  // namespace meldor
