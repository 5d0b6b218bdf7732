// The screen (standard error) and the listing (standard output) on Windows.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.hpp"

namespace meldor {

// Writes all of `bytes` to `handle` (a HANDLE): a file, a pipe or a console
// as bytes. False with the last error set on failure.
bool write_all(void* handle, std::string_view bytes);

// Whether `handle` (a HANDLE) is a console; files, pipes and the NUL device
// are not.
bool is_console(void* handle);

// Standard output, unbuffered; into files and pipes byte for byte, on a
// console as the code page 437 characters the bytes stand for.
class WindowsListingOutput final : public ListingOutput {
 public:
  WindowsListingOutput();
  WindowsListingOutput(const WindowsListingOutput&) = delete;
  WindowsListingOutput& operator=(const WindowsListingOutput&) = delete;
  void write(std::string_view bytes) override;
  // A text of the program: with CR LF line ends, as the screen's.
  void write_text(std::string_view text) override;
  // UTF-8 as it is into files and pipes; on a console the characters it
  // holds.
  void write_utf8(std::string_view text) override;
  [[nodiscard]] bool is_console() const override { return console_; }

 private:
  // Writes `bytes`, on a console as the wide characters `wide` gives.
  template <typename Wide>
  void emit(std::string_view bytes, Wide wide);

  void* handle_;
  bool console_;
  bool failed_ = false;
};

// Standard error, unbuffered like the listing, so the two channels
// interleave as written, with CR LF line ends. On a console
// the texts go out as wide characters and the cursor is the console's.
class WindowsScreen final : public Screen {
 public:
  WindowsScreen();
  ~WindowsScreen() override;
  WindowsScreen(const WindowsScreen&) = delete;
  WindowsScreen& operator=(const WindowsScreen&) = delete;
  void print(std::string_view text) override;
  // Prints a text of the host (UTF-8: an error text, a file name): on a
  // console as it is, with its control characters and what is not UTF-8
  // shown as "?" (shown_on_terminal); into a file in code page 437, as the
  // rest of the screen.
  void print_host_text(std::string_view text) override;
  void set_cursor_visible(bool visible) override;
  void move_cursor_to_column(int column) override;
  [[nodiscard]] bool at_line_start() const { return at_line_start_; }
  // Shows the cursor again if the program hid it.
  void restore_cursor();

 private:
  void emit(std::string_view text, bool host_text);

  void* handle_;
  bool console_;
  bool cursor_hidden_ = false;
  bool at_line_start_ = true;
};

}  // namespace meldor
