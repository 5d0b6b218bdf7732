#include "sources/upload.hpp"

#include <limits>

#include "decoder/operands.hpp"
#include "sources/text_numbers.hpp"

namespace meldor {

namespace {

constexpr double poll_interval = 0.1;
constexpr double silence_limit = 0.75;
constexpr double seconds_per_day = 86400;

constexpr std::string_view no_answer = " Antwortet nicht!";
constexpr std::string_view transmission_error =
    " \x9A"
    "bertragungsfehler!";

}  // namespace

bool check_break_key(Host& host) {
  host.screen.set_cursor_visible(true);
  const int key = host.keyboard.read_key();
  host.screen.set_cursor_visible(false);
  if (key == 27) {
    host.screen.print("**BREAK**\n");
    return false;
  }
  return true;
}

std::optional<std::string> receive_until_silence(SerialPort& port, Host& host) {
  struct WaitingForKeys {
    Keyboard& keyboard;
    explicit WaitingForKeys(Keyboard& k) : keyboard(k) { keyboard.start_waiting(); }
    ~WaitingForKeys() { keyboard.stop_waiting(); }
    WaitingForKeys(const WaitingForKeys&) = delete;
    WaitingForKeys& operator=(const WaitingForKeys&) = delete;
  } watching_keys(host.keyboard);
  std::string reply;
  double last = host.clock.now();
  for (;;) {
    host.clock.pause(poll_interval);
    const std::size_t waiting = port.bytes_waiting();
    if (waiting > 0) {
      reply += port.read(waiting);
      last = host.clock.now();
    }
    double elapsed = host.clock.now() - last;
    if (elapsed < -1) {
      elapsed += seconds_per_day;  // the clock has passed midnight
    }
    if (elapsed > silence_limit) {
      return reply;
    }
    if (host.keyboard.key_waiting() && !check_break_key(host)) {
      return std::nullopt;
    }
  }
}

bool is_identification_reply(const std::string& reply) {
  return reply.size() >= 12 && reply.compare(0, 11, "CCTRL-BASIC") == 0 && reply.back() == '\r';
}

std::optional<std::string> program_bytes_of_reply(const std::string& reply) {
  NumberScanner scanner;
  scanner.feed(reply);
  const auto count = scanner.rounded_value();
  // A count beyond the signed 32-bit range can never be followed by its
  // bytes.
  if (!count || *count < std::numeric_limits<std::int32_t>::min() ||
      *count > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  const std::string count_line = decimal_text(*count) + '\r';
  if (reply.compare(0, count_line.size(), count_line) != 0) {
    return std::nullopt;
  }
  if (*count + static_cast<std::int64_t>(count_line.size()) !=
      static_cast<std::int64_t>(reply.size())) {
    return std::nullopt;
  }
  return reply.substr(count_line.size());
}

SourceResult upload_from_controller(int port_number, Host& host) {
  Screen& screen = host.screen;
  screen.print(
      "Ich hole den EEPROM-Inhalt der \x81"
      "ber COM" +
      decimal_text(port_number) + " angeschlossenen C-Control.\n");
  const auto port = host.ports.open(port_number);
  port->write("\x01");
  screen.print("Ich verbinde mit der C-Control.");
  const auto identification = receive_until_silence(*port, host);
  if (!identification) {
    return std::nullopt;
  }
  if (!is_identification_reply(*identification)) {
    return end_with_failure(screen, no_answer);
  }
  screen.print(" Fertig!\n");
  screen.print("Ich lese den CCONTROL-Code.");
  port->write("\x03");
  const auto reply = receive_until_silence(*port, host);
  if (!reply) {
    return std::nullopt;
  }
  screen.print("\n");
  const auto program = program_bytes_of_reply(*reply);
  if (!program) {
    return end_with_failure(screen, transmission_error);
  }
  screen.print(decimal_text(static_cast<std::int64_t>(program->size())) +
               " Byte erfolgreich empfangen.\n");
  return ProgramImage(program->begin(), program->end());
}

}  // namespace meldor
