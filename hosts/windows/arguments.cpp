/*
 * Reads the process's command line as UTF-16 and converts each argument, so characters outside the
 * ANSI code page survive.
 */
#include "hosts/windows/arguments.hpp"

// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "hosts/windows/text.hpp"

namespace meldor {

std::vector<std::string> command_line_arguments() {
  int count = 0;
  wchar_t** const arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> texts;
  // A failed split looks to the caller like a command line without arguments.
  if (arguments == nullptr) {
    return texts;
  }
  for (int i = 1; i < count; ++i) {
    texts.push_back(wide_to_utf8(arguments[i]));
  }
  ::LocalFree(arguments);
  return texts;
}

}  // namespace meldor
