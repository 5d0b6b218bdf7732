// The browser host: the page hands a picked file or a chosen serial port to
// the program and shows what it writes. Every service calls into the page's
// script (web_host.cpp); waiting (the pause, file reads, port writes) lets
// the browser run on in between.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.hpp"

namespace meldor {

// Screen texts go to the page's screen panel; the page shows the program's
// code page 437 bytes as the characters they mean and host texts (file
// names, which the browser gives as UTF-8) as they are.
class WebScreen final : public Screen {
 public:
  void print(std::string_view text) override;
  void print_host_text(std::string_view text) override;
  // The page has no text cursor.
  void set_cursor_visible(bool /*visible*/) override {}
  void move_cursor_to_column(int /*column*/) override {}
  [[nodiscard]] bool at_line_start() const { return at_line_start_; }

 private:
  bool at_line_start_ = true;
};

// The listing is collected by the page as bytes, exactly as a redirected
// standard output receives them: it is never the console. It goes over in
// pieces of some KiB rather than line by line.
class WebListingOutput final : public ListingOutput {
 public:
  void write(std::string_view bytes) override;
  [[nodiscard]] bool is_console() const override { return false; }
  // Hands what is held to the page; at the end of every run.
  void flush();

 private:
  std::string held_;
};

// The one file the user picked. Its name is the only one that exists; the
// file is read in slices, so memory stays small whatever its size.
class WebFileSystem final : public FileSystem {
 public:
  void set_picked_name(std::string name) { picked_name_ = std::move(name); }
  std::unique_ptr<InputFile> open_file(const std::string& full_name) override;
  std::string current_directory_of_drive(char /*drive*/) override { return {}; }

 private:
  std::string picked_name_;
};

// The port the user chose in the browser, through Web Serial. Every port
// number stands for it.
class WebSerialPorts final : public SerialPorts {
 public:
  std::unique_ptr<SerialPort> open(int number) override;
};

// Esc pressed in the page and the Stop button.
class WebKeyboard final : public Keyboard {
 public:
  bool key_waiting() override;
  int read_key() override;
};

// The browser's monotonic clock; the pause hands control back to the browser.
class WebClock final : public Clock {
 public:
  double now() override;
  void pause(double seconds) override;
};

// Everything a run in the page uses.
class WebHost {
 public:
  WebHost();
  Host& host() { return host_; }
  WebFileSystem& files() { return files_; }
  // Prints "meldor: " and `text` on a line of its own, and so each line of
  // `advice`, as every host does (meldor::report_failure).
  void report_failure(std::string_view text, std::string_view advice = {});
  // The end of a run: the rest of the listing to the page.
  void finish() { listing_.flush(); }

 private:
  WebScreen screen_;
  WebListingOutput listing_;
  WebFileSystem files_;
  WebSerialPorts ports_;
  WebKeyboard keyboard_;
  WebClock clock_;
  Host host_;
};

}  // namespace meldor
