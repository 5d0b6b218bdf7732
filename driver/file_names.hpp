// The command-line argument and the input file name composed from it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.hpp"

namespace meldor {

// The argument text: the command-line tail with the blanks at both ends
// removed. On POSIX the tail is the program's arguments joined by blanks.
std::string argument_text(std::string_view command_line_tail);
std::string command_line_tail(const std::vector<std::string_view>& arguments);

struct FileNameParts {
  std::string directory;  // empty, or ending with the separator (or ":" on DOS)
  std::string name;
  std::string extension;  // empty, or beginning with "."
};

// Splits `text` after removing double quotes and blanks at both ends and
// turning the other style's separator into the host's.
FileNameParts split_file_name(std::string_view text, NameStyle style);

// The full file name: the directory completed (a bare DOS drive becomes that
// drive's current directory, a separator is appended), ".DAT" for an empty
// extension. `current_directory_of_drive` gives a drive's current directory
// below its root, without separators at its ends.
std::string complete_file_name(const FileNameParts& parts, NameStyle style,
                               const std::function<std::string(char)>& current_directory_of_drive);

}  // namespace meldor
