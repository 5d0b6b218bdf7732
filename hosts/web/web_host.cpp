#include "hosts/web/web_host.hpp"

#include <emscripten.h>

#include <string>

#include "platform/port_messages.hpp"

// The page's script puts its side of the host into Module.meldorHost
// (hosts/web/site/page/core.js); these are the calls into it. Byte strings
// cross as a pointer and a length into the module's memory.

// NOLINTBEGIN: the bodies are JavaScript, which clang-format would break
// clang-format off
EM_JS(void, meldor_js_print, (const char* text, std::size_t size, int host_text),
      { Module.meldorHost.print(HEAPU8.slice(text, text + size), host_text != 0); });
EM_JS(void, meldor_js_write_listing, (const char* bytes, std::size_t size),
      { Module.meldorHost.writeListing(HEAPU8.slice(bytes, bytes + size)); });
EM_JS(double, meldor_js_file_length, (), { return Module.meldorHost.fileLength(); });
EM_ASYNC_JS(int, meldor_js_read_file, (std::uint8_t * buffer, std::size_t size, double offset), {
  const bytes = await Module.meldorHost.readFile(offset, size);
  if (!bytes) return -1;
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});
EM_ASYNC_JS(int, meldor_js_open_port, (), { return await Module.meldorHost.openPort() ? 1 : 0; });
EM_JS(int, meldor_js_write_port, (const char* bytes, std::size_t size),
      { return Module.meldorHost.writePort(HEAPU8.subarray(bytes, bytes + size)); });
EM_JS(int, meldor_js_port_bytes_waiting, (), { return Module.meldorHost.portBytesWaiting(); });
EM_JS(void, meldor_js_read_port, (char* buffer, std::size_t size),
      { HEAPU8.set(Module.meldorHost.readPort(size), buffer); });
EM_ASYNC_JS(void, meldor_js_close_port, (), { await Module.meldorHost.closePort(); });
EM_JS(int, meldor_js_key_waiting, (), { return Module.meldorHost.keyWaiting() ? 1 : 0; });
EM_JS(int, meldor_js_read_key, (), { return Module.meldorHost.readKey(); });
EM_JS(double, meldor_js_now, (), { return performance.now() / 1000; });
// The text of the last failure of a file or port: its length, and a copy.
EM_JS(int, meldor_js_failure_length, (),
      { return lengthBytesUTF8(Module.meldorHost.failureText()); });
EM_JS(void, meldor_js_failure_copy, (char* buffer, int size),
      { stringToUTF8(Module.meldorHost.failureText(), buffer, size + 1); });
// clang-format on
// NOLINTEND

namespace meldor {

namespace {

// The page's text of its last failure, behind `what`.
[[noreturn]] void throw_host_failure(const std::string& what) {
  std::string text(static_cast<std::size_t>(meldor_js_failure_length()) + 1, '\0');
  meldor_js_failure_copy(text.data(), static_cast<int>(text.size()) - 1);
  text.resize(text.size() - 1);
  throw HostFailure(what + ": " + text);
}

class WebInputFile final : public InputFile {
 public:
  WebInputFile(std::string name, std::uint64_t length) : name_(std::move(name)), length_(length) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    const int got = meldor_js_read_file(buffer, size, static_cast<double>(offset_));
    if (got < 0) {
      throw_host_failure(name_);
    }
    offset_ += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
  }
  [[nodiscard]] std::uint64_t length() const override { return length_; }

 private:
  std::string name_;
  std::uint64_t length_;
  std::uint64_t offset_ = 0;
};

class WebSerialPort final : public SerialPort {
 public:
  WebSerialPort() = default;
  WebSerialPort(const WebSerialPort&) = delete;
  WebSerialPort& operator=(const WebSerialPort&) = delete;
  WebSerialPort(WebSerialPort&&) = delete;
  WebSerialPort& operator=(WebSerialPort&&) = delete;
  // The port is closed on every end of the upload: success, a failure
  // message, Esc, or a failure of the port itself.
  ~WebSerialPort() override { meldor_js_close_port(); }

  // The page writes one request at a time: nothing is taken while a write
  // is under way, and the bytes of a request count as taken once its write
  // has ended, so that the upload's deadline applies to a write that hangs.
  std::size_t write_some(std::string_view bytes) override {
    const int taken = meldor_js_write_port(bytes.data(), bytes.size());
    if (taken < 0) {
      throw_host_failure("COM1");
    }
    return static_cast<std::size_t>(taken);
  }
  [[nodiscard]] HostFailure write_timed_out() const override {
    HostFailure timed_out("COM1: write timed out");
    return timed_out;
  }
  std::size_t bytes_waiting() override {
    const int waiting = meldor_js_port_bytes_waiting();
    if (waiting < 0) {
      throw_host_failure("COM1");
    }
    return static_cast<std::size_t>(waiting);
  }
  std::string read(std::size_t size) override {
    const std::size_t waiting = bytes_waiting();
    std::string bytes(size < waiting ? size : waiting, '\0');
    meldor_js_read_port(bytes.data(), bytes.size());
    return bytes;
  }
};

}  // namespace

void WebScreen::print(std::string_view text) {
  meldor_js_print(text.data(), text.size(), 0);
  if (!text.empty()) {
    at_line_start_ = text.back() == '\n';
  }
}

void WebScreen::print_host_text(std::string_view text) {
  meldor_js_print(text.data(), text.size(), 1);
  if (!text.empty()) {
    at_line_start_ = text.back() == '\n';
  }
}

void WebListingOutput::write(std::string_view bytes) {
  constexpr std::size_t piece = 65536;
  held_ += bytes;
  if (held_.size() >= piece) {
    flush();
  }
}

void WebListingOutput::flush() {
  if (!held_.empty()) {
    meldor_js_write_listing(held_.data(), held_.size());
    held_.clear();
  }
}

std::unique_ptr<InputFile> WebFileSystem::open_file(const std::string& full_name) {
  if (full_name != picked_name_) {
    return nullptr;
  }
  return std::make_unique<WebInputFile>(picked_name_,
                                        static_cast<std::uint64_t>(meldor_js_file_length()));
}

std::unique_ptr<SerialPort> WebSerialPorts::open(int /*number*/) {
  if (meldor_js_open_port() == 0) {
    throw_host_failure("COM1");
  }
  return std::make_unique<WebSerialPort>();
}

bool WebKeyboard::key_waiting() { return meldor_js_key_waiting() != 0; }

int WebKeyboard::read_key() { return meldor_js_read_key(); }

double WebClock::now() { return meldor_js_now(); }

void WebClock::pause(double seconds) {
  emscripten_sleep(static_cast<unsigned>(seconds * 1000 + 0.5));
}

// A file with Unix line ends is read again with CR LF by a button of the
// page, below its screen messages: the hint points there.
WebHost::WebHost()
    : host_{screen_,          listing_,           files_, ports_, keyboard_, clock_,
            NameStyle::posix, StatusStyle::plain, "unten"} {}

void WebHost::report_failure(std::string_view text, std::string_view advice) {
  meldor::report_failure(screen_, screen_.at_line_start(), text, advice);
}

}  // namespace meldor
