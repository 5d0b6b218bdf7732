// Keyboard, clock and serial ports on Windows.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// COM`number` is the port of that name, or the one that the environment
// variable MELDOR_COM`number` names (COM7, or a full device name beginning
// with "\\"). The ports a machine has are those the registry lists in
// HARDWARE\DEVICEMAP\SERIALCOMM.
class WindowsSerialPorts final : public SerialPorts {
 public:
  std::unique_ptr<SerialPort> open(int number) override;
  [[nodiscard]] std::vector<std::string> existing_ports() const override;
};

// The port name that stands for COM`number` (1 to 4), and its device name.
std::wstring serial_port_name(int number);
std::wstring serial_device_name(const std::wstring& port_name);

}  // namespace meldor
