#include "platform/port_names.hpp"

#include <algorithm>
#include <cstdlib>

namespace meldor {

std::string port_variable(int number) { return "MELDOR_COM" + std::to_string(number); }

std::string port_device(int number, std::string_view built_in,
                        const EnvironmentLookup& environment) {
  const char* value = environment(port_variable(number).c_str());
  std::string_view name = value == nullptr ? std::string_view() : std::string_view(value);
  constexpr std::string_view blanks = " \t";
  name.remove_prefix(std::min(name.size(), name.find_first_not_of(blanks)));
  name.remove_suffix(name.size() - (name.find_last_not_of(blanks) + 1));
  if (name.empty()) {
    return std::string(built_in);
  }
  return std::string(name);
}

std::string port_device(int number, std::string_view built_in) {
  return port_device(number, built_in, [](const char* name) { return std::getenv(name); });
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
  const std::string example =
      existing.empty() ? (dos_style ? "COM5" : "/dev/ttyUSB0") : existing.front();
  const std::string digit = std::to_string(number);
  line += "; Wahl mit ";
  if (dos_style) {
    line += "set " + port_variable(number) + "=" + example + ", dann meldor " + digit;
  } else {
    line += port_variable(number) + "=" + example + " meldor " + digit;
  }
  return line;
}

}  // namespace meldor
