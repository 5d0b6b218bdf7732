#include "hosts/posix/console.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "hosts/posix/restore.hpp"
#include "platform/cp437.hpp"
#include "platform/terminal_text.hpp"

namespace meldor {

// Writes all of `bytes` to `fd`; false with errno set on failure. A
// descriptor inherited in non-blocking mode (a pipe whose reader is slow)
// is waited for until it takes more.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd writable{fd, POLLOUT, 0};
        ::poll(&writable, 1, -1);
        continue;
      }
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

namespace {

// A screen that cannot be written to has nobody to tell; the run goes on.
void write_raw(std::string_view bytes) { write_all(STDERR_FILENO, bytes); }

}  // namespace

bool locale_is_utf8() {
  // The name the C library takes the character set from, and what it tells.
  std::string_view name;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  if (name.empty() || name == "C" || name == "POSIX") {
    return false;
  }
  for (const std::string_view utf8 : {"UTF-8", "utf8", "UTF8", "utf-8"}) {
    if (name.find(utf8) != std::string_view::npos) {
      return true;
    }
  }
  // Only a name that does not tell is worth loading the locale for.
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr &&
           (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  }
  return false;
}

bool occupy_closed_standard_descriptors() {
  // One poll tells all three: a closed descriptor is invalid (POLLNVAL).
  std::array<pollfd, 3> standard{
      {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}}};
  const bool polled = ::poll(standard.data(), standard.size(), 0) >= 0;
  bool output_closed = false;
  for (const pollfd& descriptor : standard) {
    const int fd = descriptor.fd;
    const bool closed = polled ? (descriptor.revents & POLLNVAL) != 0
                               : ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
    if (closed) {
      output_closed = output_closed || fd == STDOUT_FILENO;
      const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
      }
    }
  }
  return output_closed;
}

PosixListingOutput::PosixListingOutput(bool utf8_locale, bool closed)
    : utf8_(utf8_locale), closed_(closed) {}

bool PosixListingOutput::is_console() const {
  if (!console_) {
    console_ = !closed_ && ::isatty(STDOUT_FILENO) == 1;
  }
  return *console_;
}

void PosixListingOutput::write(std::string_view bytes) {
  if (!bytes.empty() && utf8_ && is_console()) {
    emit(cp437_to_utf8(bytes));
  } else {
    emit(bytes);
  }
}

void PosixListingOutput::write_text(std::string_view text) {
  if (utf8_) {
    emit(cp437_to_utf8(text));
  } else {
    emit(text);
  }
}

void PosixListingOutput::emit(std::string_view bytes) {
  if (failed_) {
    return;
  }
  if (closed_) {
    errno = EBADF;
  } else if (write_all(STDOUT_FILENO, bytes)) {
    return;
  }
  const int error = errno;
  failed_ = true;
  const std::string text = std::string("Standardausgabe: ") + std::strerror(error);
  if (error == EPIPE) {
    throw ListingReaderGone(text);
  }
  throw HostFailure(text);
}

bool terminal_takes_cursor_sequences() {
  const char* name = std::getenv("TERM");
  return name != nullptr && *name != '\0' && std::strcmp(name, "dumb") != 0;
}

PosixScreen::PosixScreen(bool utf8_locale)
    : terminal_(::isatty(STDERR_FILENO) == 1),
      cursor_sequences_(terminal_ && terminal_takes_cursor_sequences()),
      convert_(utf8_locale) {}

PosixScreen::~PosixScreen() { restore_cursor(); }

void PosixScreen::add_program_text(std::string& out, std::string_view text) const {
  if (convert_) {
    append_cp437_as_utf8(out, text);
  } else {
    out += text;
  }
}

void PosixScreen::add_host_text(std::string& out, std::string_view text) const {
  if (terminal_) {
    out += shown_on_terminal(text);
  } else {
    out += text;
  }
}

void PosixScreen::print(std::string_view text) {
  if (text.empty()) {
    return;
  }
  if (convert_) {
    write_raw(cp437_to_utf8(text));
  } else {
    write_raw(text);
  }
  at_line_start_ = text.back() == '\n';
}

void PosixScreen::print_host_text(std::string_view text) {
  if (text.empty()) {
    return;
  }
  if (terminal_) {
    write_raw(shown_on_terminal(text));
  } else {
    write_raw(text);
  }
  at_line_start_ = text.back() == '\n';
}

void PosixScreen::print_with_host_text(std::string_view before, std::string_view host_text,
                                       std::string_view after) {
  std::string out;
  add_program_text(out, before);
  add_host_text(out, host_text);
  add_program_text(out, after);
  if (out.empty()) {
    return;
  }
  write_raw(out);
  const std::string_view last = !after.empty() ? after : !host_text.empty() ? host_text : before;
  at_line_start_ = last.back() == '\n';
}

void PosixScreen::set_cursor_visible(bool visible) {
  if (!cursor_sequences_) {
    return;
  }
  write_raw(visible ? "\x1b[?25h" : "\x1b[?25l");
  cursor_hidden_ = !visible;
  remember_cursor_hidden(cursor_hidden_);
}

void PosixScreen::move_cursor_to_column(int /*column*/) {
  // On a POSIX terminal the shell draws its next prompt wherever the cursor
  // stands, so moving to column 79 would push the prompt there; the move is
  // left out.
}

void PosixScreen::restore_cursor() {
  if (cursor_hidden_) {
    write_raw("\x1b[?25h");
    cursor_hidden_ = false;
    remember_cursor_hidden(false);
  }
}

}  // namespace meldor
