// The keyboard and the clock on Windows.
#pragma once

#include <optional>

#include "platform/host.hpp"

namespace meldor {

// What a key event of the console input says.
struct KeyEvent {
  bool down;                   // pressed, not released
  unsigned short virtual_key;  // VK_ESCAPE, VK_SHIFT, ...
  char16_t character;          // 0 when the key types none
};

// The key press that a console key event stands for: 27 for Esc, the
// character for a key that types one, 256 for any other key (a cursor or
// function key); nothing for a key release or a lone Shift, Ctrl, Alt or
// lock key.
std::optional<int> key_press(const KeyEvent& event);

// Key events of the console input; with standard input not a console, no
// key is ever waiting.
class WindowsKeyboard final : public Keyboard {
 public:
  WindowsKeyboard();
  bool key_waiting() override;
  int read_key() override;

 private:
  void* handle_;
  bool console_;
};

// The performance counter in seconds; it never passes midnight.
class WindowsClock final : public Clock {
 public:
  WindowsClock();
  double now() override;
  void pause(double seconds) override;

 private:
  double ticks_per_second_;
};

}  // namespace meldor
