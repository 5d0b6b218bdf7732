// Which device stands for a serial port: the environment names it at run
// time, the build gives the default. Plain C++, the same on every host.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace meldor {

// Looks up an environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The environment variable that names the device of COM`number`:
// MELDOR_COM1 to MELDOR_COM4.
std::string port_variable(int number);

// The device of COM`number`: the value of its variable when that is set and
// not empty, otherwise `built_in`.
std::string port_device(int number, std::string_view built_in,
                        const EnvironmentLookup& environment);
std::string port_device(int number, std::string_view built_in);

}  // namespace meldor
