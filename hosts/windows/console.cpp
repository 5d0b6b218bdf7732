#include "hosts/windows/console.hpp"

#include <windows.h>

#include <atomic>

#include "hosts/windows/restore.hpp"
#include "hosts/windows/text.hpp"
#include "platform/cp437.hpp"
#include "platform/terminal_text.hpp"

namespace meldor {

// Writes all of `bytes` to `handle` (a HANDLE); false with the last error
// set on failure.
bool write_all(void* handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20U));
    DWORD done = 0;
    if (::WriteFile(handle, bytes.data(), piece, &done, nullptr) == 0) {
      return false;
    }
    if (done == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes.remove_prefix(done);
  }
  return true;
}

namespace {

bool write_console(HANDLE handle, std::wstring_view text) {
  while (!text.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size(), 8192));
    DWORD done = 0;
    if (::WriteConsoleW(handle, text.data(), piece, &done, nullptr) == 0 || done == 0) {
      return false;
    }
    text.remove_prefix(done);
  }
  return true;
}

// The console whose cursor the program hid, for the end by a console event.
std::atomic<HANDLE> hidden_cursor_console{nullptr};

void show_hidden_cursor() {
  if (const HANDLE console = hidden_cursor_console.exchange(nullptr); console != nullptr) {
    CONSOLE_CURSOR_INFO cursor{};
    if (::GetConsoleCursorInfo(console, &cursor) != 0) {
      cursor.bVisible = TRUE;
      ::SetConsoleCursorInfo(console, &cursor);
    }
  }
}

}  // namespace

bool is_console(void* handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         ::GetConsoleMode(handle, &mode) != 0;
}

WindowsListingOutput::WindowsListingOutput()
    : handle_(::GetStdHandle(STD_OUTPUT_HANDLE)), console_(meldor::is_console(handle_)) {}

// The listing hands over whole batches of lines, so each piece goes out at
// once: there is nothing to keep back and nothing to flush before the screen.
template <typename Wide>
void WindowsListingOutput::emit(std::string_view bytes, Wide wide) {
  if (failed_ || bytes.empty()) {
    return;
  }
  if (console_ ? write_console(handle_, wide(bytes)) : write_all(handle_, bytes)) {
    return;
  }
  const DWORD error = ::GetLastError();
  failed_ = true;
  if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) {
    throw ListingReaderGone(failure_text("Standardausgabe", error));
  }
  throw HostFailure(failure_text("Standardausgabe", error));
}

void WindowsListingOutput::write(std::string_view bytes) {
  emit(bytes, [](std::string_view text) { return cp437_to_wide(text); });
}

void WindowsListingOutput::write_utf8(std::string_view text) {
  emit(text, [](std::string_view utf8) { return utf8_to_wide(utf8); });
}

void WindowsListingOutput::write_text(std::string_view text) {
  std::string lines;
  lines.reserve(text.size() + 32);
  for (const char c : text) {
    if (c == '\n') {
      lines += '\r';
    }
    lines += c;
  }
  write(lines);
}

WindowsScreen::WindowsScreen()
    : handle_(::GetStdHandle(STD_ERROR_HANDLE)), console_(meldor::is_console(handle_)) {}

WindowsScreen::~WindowsScreen() { restore_cursor(); }

void WindowsScreen::emit(std::string_view text, bool host_text) {
  if (text.empty()) {
    return;
  }
  // On a console a name cannot move the cursor, ring the bell or start a
  // command: its control characters, and what is not UTF-8, show as "?".
  const std::string shown = host_text && console_ ? shown_on_terminal(text) : std::string(text);
  std::string bytes;
  bytes.reserve(shown.size() + 8);
  for (const char c : shown) {
    if (c == '\n') {
      bytes += '\r';
    }
    bytes += c;
  }
  // A screen that cannot be written to has nobody to tell; the run goes on.
  if (console_) {
    write_console(handle_, host_text ? utf8_to_wide(bytes) : cp437_to_wide(bytes));
  } else if (host_text) {
    // Into a file the whole screen is code page 437, the host's texts too.
    const std::wstring wide = utf8_to_wide(bytes);
    write_all(handle_, utf16_to_cp437(std::u16string(wide.begin(), wide.end())));
  } else {
    write_all(handle_, bytes);
  }
  at_line_start_ = text.back() == '\n';
}

void WindowsScreen::print(std::string_view text) { emit(text, false); }

void WindowsScreen::print_host_text(std::string_view text) { emit(text, true); }

void WindowsScreen::set_cursor_visible(bool visible) {
  CONSOLE_CURSOR_INFO cursor{};
  if (!console_ || ::GetConsoleCursorInfo(handle_, &cursor) == 0) {
    return;
  }
  cursor.bVisible = visible ? TRUE : FALSE;
  if (visible) {
    forget_restorer(RestoreSlot::cursor);
    hidden_cursor_console = nullptr;
  } else {
    hidden_cursor_console = handle_;
    remember_restorer(RestoreSlot::cursor, show_hidden_cursor);
  }
  ::SetConsoleCursorInfo(handle_, &cursor);
  cursor_hidden_ = !visible;
}

void WindowsScreen::move_cursor_to_column(int /*column*/) {
  // cmd, PowerShell and every program after this one on the console (a
  // pager reading the listing, the echo of a batch file) write wherever the
  // cursor stands, so moving it to column 79 would start their text there;
  // the move is left out, as on POSIX.
}

void WindowsScreen::restore_cursor() {
  if (cursor_hidden_) {
    set_cursor_visible(true);
  }
}

}  // namespace meldor
