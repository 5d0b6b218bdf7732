// What the program needs from its host, as small interfaces. The core only
// talks to these. Each folder below hosts/ implements them: posix/ (Linux),
// windows/ and web/ (the browser page); the tests implement them with fakes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/listing_style.hpp"
#include "platform/status_style.hpp"

namespace meldor {

// A failure of the host that the program does not test itself (a file or
// port that cannot be opened, a read or write error). The text names the
// device or file and gives the system's error text.
class HostFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // With `advice`, a second line of the program's own that says what the
  // user can do (join a group, choose another port).
  HostFailure(const std::string& text, std::string advice)
      : std::runtime_error(text), advice_(std::move(advice)) {}
  // The second line, or nothing.
  [[nodiscard]] const std::string& advice() const { return advice_; }

 private:
  std::string advice_;
};

// Standard output closed by its reader (a pipe into `head` that has read
// enough). This is no failure to report: the run ends quietly, as a
// program killed by the host's broken-pipe signal does.
class ListingReaderGone : public HostFailure {
 public:
  using HostFailure::HostFailure;
};

// The port of a run that is not there, or that is no serial port. The text
// is that of a HostFailure; the upload adds a line that names the ports the
// machine has.
class PortNotFound : public HostFailure {
 public:
  using HostFailure::HostFailure;
};

// The console: banner, usage text and every message. The program's texts are
// code page 437 bytes with '\n' as the line end.
class Screen {
 public:
  virtual ~Screen() = default;
  virtual void print(std::string_view text) = 0;
  // A text of the host within a message, such as a file name the user typed:
  // written as it is, never converted; only a terminal shows its control
  // characters as "?".
  virtual void print_host_text(std::string_view text) { print(text); }
  // A text of the program with a text of the host in it: `before`,
  // `host_text` and `after` as print and print_host_text show them, on a
  // screen that can in one write.
  virtual void print_with_host_text(std::string_view before, std::string_view host_text,
                                    std::string_view after) {
    print(before);
    print_host_text(host_text);
    print(after);
  }
  virtual void set_cursor_visible(bool visible) = 0;
  // Moves the cursor to `column` (counted from 1) of the row it stands on.
  virtual void move_cursor_to_column(int column) = 0;
};

// Standard output: the listing alone.
class ListingOutput {
 public:
  virtual ~ListingOutput() = default;
  virtual void write(std::string_view bytes) = 0;
  // A text of the program (the help text, the version) on standard output:
  // converted as the screen's texts are, not as the listing is.
  virtual void write_text(std::string_view text) { write(text); }
  // A UTF-8 text (the JSON listing), written as it is into files and pipes
  // and shown as the characters it holds on the console.
  virtual void write_utf8(std::string_view text) { write(text); }
  // True when standard output is the console.
  [[nodiscard]] virtual bool is_console() const = 0;
};

// A file open for reading.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `size` bytes into `buffer`; returns how many came, 0 at the
  // end of the file.
  virtual std::size_t read(std::uint8_t* buffer, std::size_t size) = 0;
  // The length of the file when it was opened.
  [[nodiscard]] virtual std::uint64_t length() const = 0;
};

// What a name stands for that is no file.
enum class NonFile {
  nothing,  // nothing is there (or something of no other kind here)
  folder,
  device,
  fifo,
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens the regular file that `full_name` names, found as the DOS
  // directory search would find it; nothing when there is none. What is
  // opened is what is checked: anything but a regular file counts as absent.
  virtual std::unique_ptr<InputFile> open_file(const std::string& full_name) = 0;
  // What `name` stands for when it is no file (a folder, a device, a FIFO),
  // found as open_file would find a file; asked after open_file found none.
  virtual NonFile non_file(const std::string& /*name*/) { return NonFile::nothing; }
  // The current directory of `drive` below its root, without leading or
  // trailing separator; only hosts with drive letters are asked.
  virtual std::string current_directory_of_drive(char drive) = 0;
};

// How file names are written on the host.
enum class NameStyle {
  dos,    // drive letters, "\" as separator, "/" turned into "\"
  posix,  // one "/" separator, "\" turned into "/", ":" an ordinary character
};

// The serial side of the upload (see sources/upload.hpp).
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Writes what the port takes at once, without waiting; returns how many
  // bytes of `bytes` went (0 while it cannot take any).
  virtual std::size_t write_some(std::string_view bytes) = 0;
  // The failure of a write that could not go on for the upload's deadline:
  // the device and the system's text for a timed-out operation.
  [[nodiscard]] virtual HostFailure write_timed_out() const = 0;
  virtual std::size_t bytes_waiting() = 0;
  // Reads up to `size` waiting bytes.
  virtual std::string read(std::size_t size) = 0;
};

class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  // Opens COM`number` at 9600 baud 8N1, DTR and RTS raised; it stays open
  // until the returned object goes.
  virtual std::unique_ptr<SerialPort> open(int number) = 0;
  // The serial ports this machine has, by the names a user gives them (a
  // device path, a COM name); empty when it has none or cannot tell.
  [[nodiscard]] virtual std::vector<std::string> existing_ports() const { return {}; }
  // The device that the environment names for COM`number` (MELDOR_COMn);
  // empty when the port stands for the build's own device.
  [[nodiscard]] virtual std::string device_from_environment(int /*number*/) const { return {}; }
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Between these two the program waits for replies and watches the keys
  // (a terminal keyboard gives key presses without echo then).
  virtual void start_waiting() {}
  virtual void stop_waiting() {}
  virtual bool key_waiting() = 0;
  // One key press; 27 for Esc, some other code for any other key.
  virtual int read_key() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Time of day in seconds.
  virtual double now() = 0;
  virtual void pause(double seconds) = 0;
};

// Everything a run may use.
// Where a user reads how to convert a file with Unix line ends, unless the
// host names its own guide (Windows: the README.txt beside the program).
inline constexpr std::string_view default_manual_page = "man meldor";

struct Host {
  Screen& screen;
  ListingOutput& listing;
  FileSystem& files;
  SerialPorts& ports;
  Keyboard& keyboard;
  Clock& clock;
  NameStyle name_style;
  // The exit status of a run that ends with one of its messages.
  StatusStyle status_style = StatusStyle::plain;
  // Where a user reads how to convert a file with Unix line ends.
  std::string_view manual_page = default_manual_page;
  // Which listing the run writes.
  ListingStyle listing_style = ListingStyle::exact;
  // The info file of the annotated and JSON listings, or empty.
  std::string info_file{};
};

}  // namespace meldor
