/*
 * Turns the console's queue of input records into single key presses, and the performance counter
 * into seconds. key_press decides which records count; key_waiting discards the others until a
 * press is at the front, and read_key then takes that one out. The clock reads its frequency once
 * and divides by it from then on.
 */
#include "hosts/windows/keyboard.hpp"

#include <windows.h>

#include <cmath>

namespace meldor {

namespace {

constexpr int escape = 27;
constexpr int other_key = 256;

KeyEvent key_event(const KEY_EVENT_RECORD& record) {
  return {record.bKeyDown != 0, record.wVirtualKeyCode,
          static_cast<char16_t>(record.uChar.UnicodeChar)};
}

}  // namespace

// --- keyboard --------------------------------------------------------------

std::optional<int> key_press(const KeyEvent& event) {
  if (!event.down) {
    return std::nullopt;
  }
  // Modifier and lock keys are sorted out by key code before the character is looked at, since
  // they type none and would otherwise come out as other_key.
  switch (event.virtual_key) {
    case VK_ESCAPE: return escape;
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL: return std::nullopt;
    default: break;
  }
  const auto character = static_cast<int>(event.character);
  return character != 0 ? character : other_key;
}

WindowsKeyboard::WindowsKeyboard()
    : handle_(::GetStdHandle(STD_INPUT_HANDLE)), console_([this] {
        DWORD mode = 0;
        // GetConsoleMode succeeds on console handles only, so input redirected from a file or a
        // pipe leaves console_ false.
        return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
               ::GetConsoleMode(handle_, &mode) != 0;
      }()) {}

bool WindowsKeyboard::key_waiting() {
  if (!console_) {
    return false;
  }
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    // Peeking leaves the record in the queue, so a press found here is still there for read_key.
    if (::PeekConsoleInputW(handle_, &record, 1, &count) == 0 || count == 0) {
      return false;
    }
    if (record.EventType == KEY_EVENT && key_press(key_event(record.Event.KeyEvent))) {
      return true;
    }
    // Releases, mouse and window events are no key presses: dropped.
    ::ReadConsoleInputW(handle_, &record, 1, &count);
  }
}

// Never blocks: 0 means that no key is waiting. After key_waiting has returned true, the front
// record is a press, and the read below takes exactly that one.
int WindowsKeyboard::read_key() {
  if (!key_waiting()) {
    return 0;
  }
  INPUT_RECORD record{};
  DWORD count = 0;
  ::ReadConsoleInputW(handle_, &record, 1, &count);
  return key_press(key_event(record.Event.KeyEvent)).value_or(0);
}

// --- clock -----------------------------------------------------------------

WindowsClock::WindowsClock()
    : ticks_per_second_([] {
        LARGE_INTEGER frequency{};
        ::QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart);
      }()) {}

// Only differences between two results mean anything. At 10000000 ticks per second, a counter
// 25000000 higher is 2.5 seconds later.
double WindowsClock::now() {
  LARGE_INTEGER counter{};
  ::QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / ticks_per_second_;
}

// Rounds to the nearest millisecond instead of cutting off: 0.0556 seconds become 56 ms.
void WindowsClock::pause(double seconds) {
  ::Sleep(static_cast<DWORD>(std::lround(seconds * 1000.0)));
}

}  // namespace meldor
