// The keyboard and the clock on POSIX.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/host.hpp"

namespace meldor {

// The terminal settings from before the wait, kept in keyboard.cpp.
struct SavedTerminal;

// Standard input, only when it is a terminal (data on a pipe is no key
// press) and only while the program holds its foreground. While waiting the
// terminal is non-canonical without echo, signals still on; a stop by job
// control gives the terminal back, and continuing in the foreground takes
// it again. Key presses are parsed by first_key_press.
class PosixKeyboard final : public Keyboard {
 public:
  PosixKeyboard();
  ~PosixKeyboard() override;
  PosixKeyboard(const PosixKeyboard&) = delete;
  PosixKeyboard& operator=(const PosixKeyboard&) = delete;
  void start_waiting() override;
  void stop_waiting() override;
  bool key_waiting() override;
  int read_key() override;

 private:
  void take_arrived_bytes();
  // Whether standard input is a terminal, asked of the system when first
  // needed: a listing of a file never asks.
  bool terminal();

  std::optional<bool> terminal_;
  bool waiting_ = false;
  std::unique_ptr<SavedTerminal> saved_;
  std::string pending_;
};

// CLOCK_MONOTONIC in seconds; it never passes midnight.
class PosixClock final : public Clock {
 public:
  double now() override;
  void pause(double seconds) override;
};

}  // namespace meldor
