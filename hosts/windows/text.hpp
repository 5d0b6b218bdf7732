// Texts between the program (bytes: code page 437 for its own texts, UTF-8
// for texts of the host) and Windows (UTF-16).
#pragma once

#include <string>
#include <string_view>

#include "platform/port_names.hpp"

namespace meldor {

std::wstring utf8_to_wide(std::string_view text);
std::string wide_to_utf8(std::wstring_view text);
std::wstring cp437_to_wide(std::string_view text);

// The system's text for the error `code` (a DWORD), without the line end at its end.
std::string system_error_text(unsigned long code);
// `name`, ": " and the system's text for `code`.
std::string failure_text(std::string_view name, unsigned long code);

// The environment as the system keeps it, in UTF-16 (the C library's copy
// does not see later changes, and its narrow one loses what the code page
// cannot hold): each value as UTF-8, nullptr for a variable that is not set.
// A value stays valid until the next lookup through the same function.
EnvironmentLookup system_environment();

// The command-line tail of `command_line`: everything behind the program's
// name, as a DOS command tail is (the blank in front included). The name is
// quoted or runs to the first blank or tab.
std::wstring command_line_tail(std::wstring_view command_line);

}  // namespace meldor
