// The command line of a Windows program as its arguments.
#pragma once

#include <string>
#include <vector>

namespace meldor {

// The arguments behind the program's name, split as the system splits a
// command line (CommandLineToArgvW), each in UTF-8.
std::vector<std::string> command_line_arguments();

}  // namespace meldor
