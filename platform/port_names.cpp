/*
 * Finds the device for a serial port in the environment, and builds the German texts that show a
 * user how to choose another one. Lookups run through setting, which trims the value, so a
 * variable holding just blanks counts as unset and the built-in device is used. port_guide builds
 * on port_variable and port_choice, so its advice names the same variable that port_device reads.
 */
#include "platform/port_names.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace meldor {

std::string port_variable(int number) { return "MELDOR_COM" + std::to_string(number); }

std::string setting(const char* name, const EnvironmentLookup& environment) {
  const char* value = environment(name);
  std::string_view text = value == nullptr ? std::string_view() : std::string_view(value);
  constexpr std::string_view blanks = " \t";
  // For a value of blanks alone the search returns npos, which min cuts to the full size, leaving
  // nothing. On the next line npos + 1 then wraps to 0, so 0 characters are removed.
  text.remove_prefix(std::min(text.size(), text.find_first_not_of(blanks)));
  text.remove_suffix(text.size() - (text.find_last_not_of(blanks) + 1));
  return std::string(text);
}

std::string port_device(int number, std::string_view built_in,
                        const EnvironmentLookup& environment) {
  std::string name = setting(port_variable(number).c_str(), environment);
  return name.empty() ? std::string(built_in) : name;
}

std::string port_device(int number, std::string_view built_in) {
  return port_device(number, built_in, [](const char* name) { return std::getenv(name); });
}

bool natural_less(std::string_view a, std::string_view b) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // The run of digits at the start of `text`, and its value's digits without
  // leading zeros.
  const auto digits_at = [&digit](std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && digit(text[end])) ++end;
    std::string_view run = text.substr(0, end);
    // A run of zeros alone has an empty value here, which sorts before that of any other number.
    std::string_view value = run.substr(std::min(run.size(), run.find_first_not_of('0')));
    return std::pair{run, value};
  };
  while (!a.empty() && !b.empty()) {
    if (digit(a.front()) && digit(b.front())) {
      const auto [run_a, value_a] = digits_at(a);
      const auto [run_b, value_b] = digits_at(b);
      // Without leading zeros the longer value is the larger, and equal lengths compare as text.
      // No number is converted, so long runs cannot overflow: 2 comes before 10 because 1 digit is
      // fewer than 2.
      if (value_a.size() != value_b.size()) return value_a.size() < value_b.size();
      if (value_a != value_b) return value_a < value_b;
      // Equal values with different zeros still need a fixed order: COM3 comes before COM03.
      if (run_a.size() != run_b.size()) return run_a.size() < run_b.size();
      a.remove_prefix(run_a.size());
      b.remove_prefix(run_b.size());
    } else {
      if (a.front() != b.front()) {
        return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front());
      }
      a.remove_prefix(1);
      b.remove_prefix(1);
    }
  }
  // One text has run out: the shorter one comes first, and equal texts give false, as a sort's
  // comparison requires.
  return a.size() < b.size();
}

std::string port_choice(int number, std::string_view port) {
  const std::string variable = port_variable(number);
  const std::string name(port);
  return "set " + variable + "=" + name + " oder $env:" + variable + "='" + name +
         "', dann meldor " + std::to_string(number);
}

std::string port_guide(int number, const std::vector<std::string>& existing, bool dos_style) {
  std::string line;
  if (existing.empty()) {
    line = "Keine serielle Schnittstelle gefunden";
  } else {
    line = "Serielle Schnittstellen:";
    for (const std::string& port : existing) {
      line += ' ';
      line += port;
    }
  }
  // The first port found serves as the example, so the order of `existing` decides what the user
  // is told to type.
  const std::string example =
      existing.empty() ? (dos_style ? "COM5" : "/dev/ttyUSB0") : existing.front();
  const std::string digit = std::to_string(number);
  if (dos_style) {
    // Both shells' commands on a line of their own, so that no line passes
    // 79 columns.
    line += '\n';
    line += port_choice(number, example);
  } else {
    // For /dev/ttyUSB0 and number 1 the line ends in "; Wahl mit MELDOR_COM1=/dev/ttyUSB0 meldor
    // 1".
    line += "; Wahl mit ";
    line += port_variable(number) + "=" + example + " meldor " + digit;
  }
  return line;
}

}  // namespace meldor
