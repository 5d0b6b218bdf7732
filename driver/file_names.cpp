/*
 * Takes the command line's text apart into a file name and puts a full name together from it. The
 * arguments are joined and trimmed, the text is split into directory, name and extension, and the
 * gaps are then filled in. The name style decides which characters separate directories.
 */
#include "driver/file_names.hpp"

#include <algorithm>
#include <cctype>

namespace meldor {

namespace {

char separator_of(NameStyle style) { return style == NameStyle::dos ? '\\' : '/'; }

// On DOS a colon also ends the directory, so "C:PROG" splits into "C:" and "PROG".
bool is_separator(char c, NameStyle style) {
  return c == separator_of(style) || (style == NameStyle::dos && c == ':');
}

}  // namespace

std::string command_line_tail(const std::vector<std::string_view>& arguments) {
  std::string tail;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) {
      tail += ' ';
    }
    tail += arguments[i];
  }
  return tail;
}

std::string argument_text(std::string_view tail) {
  const std::size_t first = tail.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  // A first non-blank was found, so there is a last one too; " a b " gives positions 1 and 3 and
  // thus three characters.
  const std::size_t last = tail.find_last_not_of(' ');
  return std::string(tail.substr(first, last - first + 1));
}

FileNameParts split_file_name(std::string_view text, NameStyle style) {
  const auto quote_or_blank = [](char c) { return c == '"' || c == ' '; };
  while (!text.empty() && quote_or_blank(text.back())) {
    text.remove_suffix(1);
  }
  while (!text.empty() && quote_or_blank(text.front())) {
    text.remove_prefix(1);
  }
  std::string copy(text);
  const char foreign = style == NameStyle::dos ? '/' : '\\';
  std::replace(copy.begin(), copy.end(), foreign, separator_of(style));

  std::size_t name_start = 0;
  for (std::size_t i = copy.size(); i > 0; --i) {
    if (is_separator(copy[i - 1], style)) {
      name_start = i;
      break;
    }
  }
  std::size_t extension_start = copy.rfind('.');
  // A dot in the directory is no extension: "A.B/PROG" has none, and the copy's size as start
  // makes the last piece empty.
  if (extension_start == std::string::npos || extension_start < name_start) {
    extension_start = copy.size();
  }
  return FileNameParts{copy.substr(0, name_start),
                       copy.substr(name_start, extension_start - name_start),
                       copy.substr(extension_start)};
}

std::string complete_file_name(const FileNameParts& parts, NameStyle style,
                               const std::function<std::string(char)>& current_directory_of_drive) {
  std::string directory = parts.directory;
  if (style == NameStyle::dos && !directory.empty() && directory.back() == ':') {
    const char drive =
        static_cast<char>(std::toupper(static_cast<unsigned char>(directory.front())));
    directory = std::string(1, drive) + ":\\" + current_directory_of_drive(drive);
  }
  const char separator = separator_of(style);
  // "c:PROG" with the current directory DIR becomes "C:\DIR\PROG.DAT". At the root the directory
  // is "C:\" already and gets no second separator.
  if (!directory.empty() && directory.back() != separator) {
    directory += separator;
  }
  const std::string extension = parts.extension.empty() ? ".DAT" : parts.extension;
  return directory + parts.name + extension;
}

}  // namespace meldor
