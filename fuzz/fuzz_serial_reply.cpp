// The controller's replies: the first byte splits the input into an
// identification reply and a program reply, which an upload then receives.
#include "fuzz/fuzz_host.hpp"
#include "sources/upload.hpp"

using namespace meldor;
using namespace meldor::fuzzing;

namespace {

// Runs an upload against a scripted host: no key is ever pressed, time moves only when someone
// pauses, and the port answers requests with replies cut from the input. The entry point first
// decodes the program reply directly, then uploads the same bytes through the host. An image must
// come out exactly when the identification reply is recognised and the program reply decodes.
class NoKeys final : public Keyboard {
 public:
  bool key_waiting() override { return false; }
  int read_key() override { return 0; }
};

class TickingClock final : public Clock {
 public:
  double now() override { return time; }
  void pause(double seconds) override {
    time += seconds;
    // Wraps once at midnight: from 86399 a pause of 2 gives 86401, which becomes 1, so now() can
    // run backwards.
    if (time >= 86400) time -= 86400;
  }
  double time = 86399;  // midnight comes during the upload, as a time of day
};

// Delivers each reply in one piece at the first poll after its request.
class ScriptedPort final : public SerialPort {
 public:
  ScriptedPort(std::string identification, std::string program)
      : replies_{std::move(identification), std::move(program)} {}
  std::size_t write_some(std::string_view bytes) override {
    // Each request byte counts wherever it stands in a write, and a repeated one queues its reply
    // again; other bytes are taken without an answer.
    for (const char request : bytes) {
      if (request == '\x01') waiting_ += replies_[0];
      if (request == '\x03') waiting_ += replies_[1];
    }
    return bytes.size();
  }
  HostFailure write_timed_out() const override { return HostFailure("port: timed out"); }
  std::size_t bytes_waiting() override { return waiting_.size(); }
  std::string read(std::size_t size) override {
    // Asking for more than is waiting gives what there is, and an empty string when nothing is.
    std::string bytes = waiting_.substr(0, size);
    waiting_.erase(0, size);
    return bytes;
  }

 private:
  std::string replies_[2];
  std::string waiting_;
};

class ScriptedPorts final : public SerialPorts {
 public:
  ScriptedPorts(std::string identification, std::string program)
      : identification_(std::move(identification)), program_(std::move(program)) {}
  std::unique_ptr<SerialPort> open(int /*number*/) override {
    return std::make_unique<ScriptedPort>(identification_, program_);
  }

 private:
  std::string identification_;
  std::string program_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Limited to what is left: a first byte of 5 before 3 more bytes cuts at 3, and the program
  // reply is empty.
  const std::size_t cut = std::min<std::size_t>(data[0], rest.size());
  const std::string identification = rest.substr(0, cut);
  const std::string program = rest.substr(cut);

  const auto bytes = program_bytes_of_reply(program);
  // The comparison is strict, so an empty reply must not decode at all.
  if (bytes) require(bytes->size() < program.size());

  CountingScreen screen{};
  CountingListing listing{};
  MemoryFileSystem files(nullptr, 0);
  ScriptedPorts ports(identification, program);
  NoKeys keyboard;
  TickingClock clock;
  Host host{screen, listing, files, ports, keyboard, clock, NameStyle::posix};
  const SourceResult image = upload_from_controller(1, host);
  require(image.has_value() == (is_identification_reply(identification) && bytes.has_value()));
  return 0;
}
