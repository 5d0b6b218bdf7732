// The screen (standard error) and the listing (standard output) on POSIX.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host.hpp"

namespace meldor {

// Writes all of `bytes` to `fd`, waiting while a non-blocking descriptor
// takes nothing; false with errno set on failure.
bool write_all(int fd, std::string_view bytes);

// Standard output, unbuffered (the listing gathers its lines itself); written
// byte for byte into files and pipes, with the bytes 128 to 255 turned into
// UTF-8 only on a UTF-8 terminal. A reader that has gone (EPIPE) ends it with
// ListingReaderGone, every other failure with HostFailure; nothing more is
// written then.
class PosixListingOutput final : public ListingOutput {
 public:
  // `closed`: standard output was closed when the program started; a
  // listing then fails as a write to it would.
  PosixListingOutput(bool utf8_locale, bool closed);
  void write(std::string_view bytes) override;
  void write_text(std::string_view text) override;
  // UTF-8 as it is, on a terminal too.
  void write_utf8(std::string_view text) override { emit(text); }
  // Asked of the system when first needed, so that a run that lists
  // nothing does not ask.
  [[nodiscard]] bool is_console() const override;

 private:
  void emit(std::string_view bytes);

  mutable std::optional<bool> console_;
  bool utf8_;
  bool failed_ = false;
  bool closed_;
};

// Standard error, unbuffered, like the listing, so the two channels
// interleave as written. Texts become UTF-8 under a UTF-8 locale.
class PosixScreen final : public Screen {
 public:
  explicit PosixScreen(bool utf8_locale);
  ~PosixScreen() override;
  void print(std::string_view text) override;
  // Prints a text of the host (an error text, a file name) as it is; on a
  // terminal its control characters and what is not UTF-8 are shown as "?"
  // (shown_on_terminal), so that a name cannot send escape sequences.
  void print_host_text(std::string_view text) override;
  // In one write.
  void print_with_host_text(std::string_view before, std::string_view host_text,
                            std::string_view after) override;
  void set_cursor_visible(bool visible) override;
  void move_cursor_to_column(int column) override;
  // Whether the last text ended a line (or nothing was printed yet).
  [[nodiscard]] bool at_line_start() const { return at_line_start_; }
  // Shows the cursor again if the program hid it.
  void restore_cursor();

 private:
  // Appends `text` as print and print_host_text write it.
  void add_program_text(std::string& out, std::string_view text) const;
  void add_host_text(std::string& out, std::string_view text) const;

  bool terminal_;
  // A terminal that takes the cursor's escape sequences: not one whose TERM
  // is unset, empty or "dumb" (an editor's shell buffer, a serial console).
  bool cursor_sequences_;
  bool convert_;
  bool cursor_hidden_ = false;
  bool at_line_start_ = true;
};

// Whether the terminal that TERM names can take escape sequences: not when
// TERM is unset, empty or "dumb".
bool terminal_takes_cursor_sequences();

// Whether the locale's character set (from the environment) is UTF-8.
bool locale_is_utf8();

// A program started with standard input, output or error closed would hand
// out that descriptor to the next file or port it opens, and the listing
// could go there: each closed one is taken by /dev/null. Returns whether
// standard output was closed.
bool occupy_closed_standard_descriptors();

}  // namespace meldor
