#include "platform/port_names.hpp"

#include <cstdlib>

namespace meldor {

std::string port_variable(int number) { return "MELDOR_COM" + std::to_string(number); }

std::string port_device(int number, std::string_view built_in,
                        const EnvironmentLookup& environment) {
  const char* value = environment(port_variable(number).c_str());
  if (value == nullptr || *value == '\0') {
    return std::string(built_in);
  }
  return value;
}

std::string port_device(int number, std::string_view built_in) {
  return port_device(number, built_in, [](const char* name) { return std::getenv(name); });
}

}  // namespace meldor
