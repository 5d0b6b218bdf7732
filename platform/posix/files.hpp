// Files on POSIX, found as the DOS directory search found them.
#pragma once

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

class PosixFileSystem final : public FileSystem {
 public:
  std::optional<std::string> find_file(const std::string& full_name) override;
  std::uint64_t file_length(const std::string& path) override;
  std::unique_ptr<InputFile> open_file(const std::string& path) override;
  std::string current_directory_of_drive(char drive) override;
};

}  // namespace meldor
