// Hosts for tests: everything a run touches, recorded in strings.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/host.hpp"

namespace meldor::testing {

// Bytes from a hex text such as "03 00 0A".
inline std::vector<std::uint8_t> hex_bytes(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  int high = -1;
  for (const char c : hex) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) continue;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  return bytes;
}

// A program image: four zero bytes before the program, as the sources give
// it, so that the program's first byte stands at 0004.
inline std::vector<std::uint8_t> prefixed(const std::vector<std::uint8_t>& program) {
  std::vector<std::uint8_t> image(4 + program.size(), 0);
  std::copy(program.begin(), program.end(), image.begin() + 4);
  return image;
}
inline std::vector<std::uint8_t> prefixed(std::string_view hex) { return prefixed(hex_bytes(hex)); }

inline std::string as_text(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

class FakeScreen final : public Screen {
 public:
  void print(std::string_view text) override {
    text_ += text;
    writes_.emplace_back(text);
  }
  void print_with_host_text(std::string_view before, std::string_view host_text,
                            std::string_view after) override {
    print(std::string(before) + std::string(host_text) + std::string(after));
  }
  void set_cursor_visible(bool visible) override { text_ += visible ? "<show>" : "<hide>"; }
  void move_cursor_to_column(int column) override {
    text_ += "<column " + std::to_string(column) + ">";
  }
  const std::string& text() const { return text_; }
  // The texts as a screen that writes each call at once writes them.
  const std::vector<std::string>& writes() const { return writes_; }

 private:
  std::string text_;
  std::vector<std::string> writes_;
};

class FakeListing final : public ListingOutput {
 public:
  explicit FakeListing(bool console = false) : console_(console) {}
  void write(std::string_view bytes) override { text_ += bytes; }
  bool is_console() const override { return console_; }
  const std::string& text() const { return text_; }

 private:
  bool console_;
  std::string text_;
};

// Reads a string in pieces of at most `piece` bytes, to cross buffer edges.
class StringFile final : public InputFile {
 public:
  StringFile(std::string bytes, std::size_t piece) : bytes_(std::move(bytes)), piece_(piece) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, piece_, bytes_.size() - at_});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), count, buffer);
    at_ += count;
    return count;
  }
  std::uint64_t length() const override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t at_ = 0;
};

// Files by exact name.
class FakeFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::map<std::string, NonFile> non_files;  // folders, devices, FIFOs by name
  std::size_t piece = 1 << 20;
  std::string current_directory = "TOOLS";
  std::string drive_failure;  // when not empty, every drive fails with it

  std::unique_ptr<InputFile> open_file(const std::string& full_name) override {
    if (files.count(full_name) == 0) return nullptr;
    return std::make_unique<StringFile>(files.at(full_name), piece);
  }
  NonFile non_file(const std::string& name) override {
    const auto found = non_files.find(name);
    return found == non_files.end() ? NonFile::nothing : found->second;
  }
  std::string current_directory_of_drive(char /*drive*/) override {
    if (!drive_failure.empty()) throw HostFailure(drive_failure);
    return current_directory;
  }
};

// A controller on the other end of the line: each request is answered by a
// script of (seconds after the request, bytes) arrivals.
class FakeClock final : public Clock {
 public:
  double time = 1000;  // the time of day the upload sees
  double elapsed = 0;  // seconds since the start, for the controller's script
  double now() override { return time; }
  void pause(double seconds) override {
    time += seconds;
    elapsed += seconds;
    if (on_pause) on_pause();
  }
  std::function<void()> on_pause;
};

class FakeKeyboard final : public Keyboard {
 public:
  std::deque<int> keys;
  bool key_waiting() override { return !keys.empty(); }
  int read_key() override {
    const int key = keys.front();
    keys.pop_front();
    return key;
  }
};

struct Arrival {
  double after;  // seconds after the request
  std::string bytes;
};

class FakeSerialPort final : public SerialPort {
 public:
  FakeSerialPort(FakeClock& clock, std::map<char, std::vector<Arrival>>& replies, std::string& sent,
                 std::size_t takes)
      : clock_(clock), replies_(replies), sent_(sent), takes_(takes) {}
  std::size_t write_some(std::string_view bytes) override {
    bytes = bytes.substr(0, takes_ - std::min(takes_, sent_.size()));
    sent_ += bytes;
    for (const char request : bytes) {
      for (const Arrival& arrival : replies_[request]) {
        scheduled_.push_back({clock_.elapsed + arrival.after, arrival.bytes});
      }
    }
    return bytes.size();
  }
  HostFailure write_timed_out() const override { return HostFailure("COM: timed out"); }
  std::size_t bytes_waiting() override {
    arrive();
    return received_.size();
  }
  std::string read(std::size_t size) override {
    arrive();
    const std::string bytes = received_.substr(0, size);
    received_.erase(0, bytes.size());
    return bytes;
  }

 private:
  void arrive() {
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
      if (it->after <= clock_.elapsed) {
        received_ += it->bytes;
        it = scheduled_.erase(it);
      } else {
        ++it;
      }
    }
  }
  FakeClock& clock_;
  std::map<char, std::vector<Arrival>>& replies_;
  std::string& sent_;
  std::size_t takes_;
  std::vector<Arrival> scheduled_;  // `after` holds the absolute time here
  std::string received_;
};

class FakeSerialPorts final : public SerialPorts {
 public:
  explicit FakeSerialPorts(FakeClock& clock) : clock_(clock) {}
  std::map<char, std::vector<Arrival>> replies;  // by request byte
  std::string sent;
  std::size_t takes = SIZE_MAX;       // the port takes this many bytes, then no more (0: none)
  std::string missing;                // not empty: the port is not there, and this says so
  std::vector<std::string> existing;  // the ports the machine has
  std::vector<int> opened;
  std::unique_ptr<SerialPort> open(int number) override {
    opened.push_back(number);
    if (!missing.empty()) throw PortNotFound(missing);
    return std::make_unique<FakeSerialPort>(clock_, replies, sent, takes);
  }
  std::vector<std::string> existing_ports() const override { return existing; }

 private:
  FakeClock& clock_;
};

// A whole host of fakes.
struct FakeHost {
  FakeScreen screen;
  FakeListing listing;
  FakeFileSystem files;
  FakeClock clock;
  FakeSerialPorts ports{clock};
  FakeKeyboard keyboard;
  NameStyle style = NameStyle::posix;
  Host host() { return Host{screen, listing, files, ports, keyboard, clock, style}; }
};

}  // namespace meldor::testing
