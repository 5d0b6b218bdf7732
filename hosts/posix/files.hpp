// Files on POSIX, found as the DOS directory search found them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/host.hpp"

namespace meldor {

// The name search: an exact match wins; otherwise each path component that
// does not exist as written is matched against its directory ignoring the
// case of ASCII letters (several candidates: the first in byte order). A
// name ending in a lone dot also finds the file without it. Only regular
// files (or links to them) match, hidden ones included.
std::optional<std::string> find_regular_file(const std::string& name);

// Opens the file the search found without blocking (a FIFO or device put in
// its place meanwhile cannot hold the program up), checks the opened
// descriptor, and only then reads it blocking.
class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> open_file(const std::string& full_name) override;
  // Found by the same search, case and all.
  NonFile non_file(const std::string& name) override;
  std::string current_directory_of_drive(char drive) override;

  // For tests: called with the found path between the search and the open.
  std::function<void(const std::string& path)> after_search;
};

}  // namespace meldor
