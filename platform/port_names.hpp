// Which device stands for a serial port: the environment names it at run
// time, the build gives the default. Plain C++, the same on every host.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace meldor {

// Looks up an environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The value of the environment variable `name` without the blanks and tabs
// around it (`set NAME=value && ...` in cmd leaves one behind); empty when
// it is not set.
std::string setting(const char* name, const EnvironmentLookup& environment);

// The environment variable that names the device of COM`number`:
// MELDOR_COM1 to MELDOR_COM4.
std::string port_variable(int number);

// The device of COM`number`: the value of its variable without the blanks
// and tabs around it (`set MELDOR_COM1=COM5 & meldor 1` leaves one behind)
// when that is not empty, otherwise `built_in`.
std::string port_device(int number, std::string_view built_in,
                        const EnvironmentLookup& environment);
std::string port_device(int number, std::string_view built_in);

// Whether `a` comes before `b` as people count: runs of digits by their
// value (ttyUSB2 before ttyUSB10, COM3 before COM10), all else byte by byte.
bool natural_less(std::string_view a, std::string_view b);

// How the environment chooses `port` for COM`number` in cmd and in
// PowerShell: "set MELDOR_COM1=COM5 oder $env:MELDOR_COM1='COM5', dann
// meldor 1".
std::string port_choice(int number, std::string_view port);

// What leads the user from a port that is not there to one that is: the
// ports `existing` names, and how the environment chooses one for
// COM`number`, written for the shell of a host of `dos_style` names (two
// lines, the second port_choice's) or of POSIX ones (one line). Without the
// "meldor: " in front.
std::string port_guide(int number, const std::vector<std::string>& existing, bool dos_style);

}  // namespace meldor
