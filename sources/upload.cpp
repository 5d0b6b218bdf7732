#include "sources/upload.hpp"

#include <algorithm>
#include <string>

#include "platform/port_names.hpp"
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

// Seconds from `last` to `now` on a clock of the time of day.
double seconds_between(double last, double now) {
  double elapsed = now - last;
  if (elapsed < -1) {
    elapsed += seconds_per_day;  // the clock has passed midnight
  }
  return elapsed;
}

// The keyboard gives key presses from the first request to the end of the
// last reply.
class WaitingForKeys {
 public:
  explicit WaitingForKeys(Keyboard& keyboard) : keyboard_(keyboard) { keyboard_.start_waiting(); }
  ~WaitingForKeys() { keyboard_.stop_waiting(); }
  WaitingForKeys(const WaitingForKeys&) = delete;
  WaitingForKeys& operator=(const WaitingForKeys&) = delete;

 private:
  Keyboard& keyboard_;
};

// The number with which `reply` begins, once a byte behind it has ended it.
std::optional<NumberScanner> leading_number(std::string_view reply) {
  NumberScanner scanner;
  for (const char c : reply) {
    scanner.feed(c);
    if (scanner.ended()) {
      return scanner;
    }
  }
  return std::nullopt;
}

// Opens COM`number`; a port that is not there, or is no serial port, fails
// with a second line that leads the user to one that is.
std::unique_ptr<SerialPort> open_port(int number, Host& host) {
  try {
    return host.ports.open(number);
  } catch (const PortNotFound& missing) {
    throw HostFailure(missing.what(), port_guide(number, host.ports.existing_ports(),
                                                 host.name_style == NameStyle::dos));
  }
}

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

bool send_request(SerialPort& port, std::string_view request, Host& host) {
  const double start = host.clock.now();
  for (;;) {
    request.remove_prefix(std::min(request.size(), port.write_some(request)));
    if (request.empty()) {
      return true;
    }
    host.clock.pause(poll_interval);
    if (seconds_between(start, host.clock.now()) > write_deadline) {
      throw port.write_timed_out();
    }
    if (host.keyboard.key_waiting() && !check_break_key(host)) {
      return false;
    }
  }
}

std::optional<Reply> receive_until_silence(SerialPort& port, Host& host,
                                           EarlyVerdict refuse_early) {
  Reply reply;
  double last = host.clock.now();
  for (;;) {
    host.clock.pause(poll_interval);
    const std::size_t waiting = port.bytes_waiting();
    if (waiting > 0) {
      // Never more than the longest reply is kept: what comes beyond it
      // only tells that the reply is too long.
      const std::size_t room = longest_reply - reply.bytes.size();
      reply.bytes += port.read(std::min(waiting, room));
      last = host.clock.now();
      if (waiting > room || (refuse_early != nullptr && refuse_early(reply.bytes))) {
        reply.refused = true;
        return reply;
      }
    }
    if (seconds_between(last, host.clock.now()) > silence_limit) {
      return reply;
    }
    if (host.keyboard.key_waiting() && !check_break_key(host)) {
      return std::nullopt;
    }
  }
}

bool is_identification_reply(std::string_view reply) {
  return reply.size() >= 12 && reply.size() <= longest_reply &&
         reply.substr(0, 11) == "CCTRL-BASIC" && reply.back() == '\r';
}

bool announces_too_many_bytes(std::string_view reply) {
  const auto number = leading_number(reply);
  if (!number) {
    return false;  // the count line is still arriving
  }
  const auto count = number->rounded_value();
  return !count || *count > static_cast<std::int64_t>(max_uploaded_program_bytes);
}

std::optional<std::string> program_bytes_of_reply(std::string_view reply) {
  NumberScanner scanner;
  scanner.feed(reply);
  const auto count = scanner.rounded_value();
  // No program of more bytes can come from the controller; a count beyond
  // that can never be followed by its bytes.
  if (!count || *count < 0 || *count > static_cast<std::int64_t>(max_uploaded_program_bytes)) {
    return std::nullopt;
  }
  const std::string count_line = std::to_string(*count) + '\r';
  if (reply.substr(0, count_line.size()) != count_line) {
    return std::nullopt;
  }
  if (static_cast<std::size_t>(*count) + count_line.size() != reply.size()) {
    return std::nullopt;
  }
  return std::string(reply.substr(count_line.size()));
}

SourceResult upload_from_controller(int port_number, Host& host) {
  Screen& screen = host.screen;
  screen.print(
      "Ich hole den EEPROM-Inhalt der \x81"
      "ber COM" +
      std::to_string(port_number) + " angeschlossenen C-Control.\n");
  // A device named by the environment (a USB adapter on COM5) is said, so
  // that the user sees which line is asked.
  if (const std::string device = host.ports.device_from_environment(port_number); !device.empty()) {
    screen.print_with_host_text("meldor: COM" + std::to_string(port_number) + " ist ", device,
                                "\n");
  }
  const auto port = open_port(port_number, host);
  const WaitingForKeys watching_keys(host.keyboard);
  if (!send_request(*port, "\x01", host)) {
    return std::nullopt;
  }
  screen.print("Ich verbinde mit der C-Control.");
  const auto identification = receive_until_silence(*port, host);
  if (!identification) {
    return std::nullopt;
  }
  if (identification->refused || !is_identification_reply(identification->bytes)) {
    return end_with_failure(screen, no_answer);
  }
  screen.print(" Fertig!\n");
  screen.print("Ich lese den CCONTROL-Code.");
  if (!send_request(*port, "\x03", host)) {
    return std::nullopt;
  }
  const auto reply = receive_until_silence(*port, host, announces_too_many_bytes);
  if (!reply) {
    return std::nullopt;
  }
  screen.print("\n");
  const auto program = reply->refused ? std::nullopt : program_bytes_of_reply(reply->bytes);
  if (!program) {
    return end_with_failure(screen, transmission_error);
  }
  screen.print(std::to_string(static_cast<std::int64_t>(program->size())) +
               " Byte erfolgreich empfangen.\n");
  return ProgramImage(program->begin(), program->end());
}

}  // namespace meldor
