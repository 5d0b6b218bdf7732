#include "hosts/posix/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace meldor {

namespace {

// What an entry must be to match: a folder, a regular file, or anything
// that is there but is no regular file.
enum class Kind { directory, regular_file, no_regular_file };

bool is_of_kind(mode_t mode, Kind kind) {
  switch (kind) {
    case Kind::directory: return S_ISDIR(mode);
    case Kind::regular_file: return S_ISREG(mode);
    case Kind::no_regular_file: return !S_ISREG(mode);
  }
  return false;
}

bool is_kind(const std::string& path, Kind kind) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return false;
  }
  return is_of_kind(info.st_mode, kind);
}

// The folder `directory` (ending in "/", or empty for the current one) as
// a message names it.
std::string folder_name(const std::string& directory) {
  if (directory.empty()) {
    return ".";
  }
  return directory.size() > 1 ? directory.substr(0, directory.size() - 1) : directory;
}

// Whether `directory` + `entry` exists as `kind`. Only "no such file" and
// "not a directory" mean that it is absent; any other error (a folder that
// cannot be entered, a loop of links, a failing disk) is a failure of the
// host: a folder that denies entry is named, otherwise the entry.
bool is_kind_in(const std::string& directory, const std::string& entry, Kind kind) {
  const std::string path = directory + entry;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return false;
    }
    throw HostFailure((errno == EACCES ? folder_name(directory) : path) + ": " +
                      std::strerror(errno));
  }
  return is_of_kind(info.st_mode, kind);
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The entry of `directory` (ending in "/", or empty for the current one)
// that is `component` as written or else ignoring case, of the given kind.
std::optional<std::string> find_component(const std::string& directory,
                                          const std::string& component, Kind kind) {
  if (is_kind_in(directory, component, kind)) {
    return component;
  }
  if (component == "." || component == "..") {
    return std::nullopt;
  }
  DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return std::nullopt;
    }
    throw HostFailure(folder_name(directory) + ": " + std::strerror(errno));
  }
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view entry_name(entry->d_name);
    if (equal_ignoring_ascii_case(entry_name, component)) {
      names.emplace_back(entry_name);
    }
  }
  const int read_error = errno;
  ::closedir(listing);
  if (read_error != 0) {
    throw HostFailure(folder_name(directory) + ": " + std::strerror(read_error));
  }
  // Several candidates: the first in byte order.
  std::sort(names.begin(), names.end());
  const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
    return is_kind_in(directory, name, kind);
  });
  if (found == names.end()) {
    return std::nullopt;
  }
  return *found;
}

// The path of `name` as the search finds it, its last component of `kind`.
std::optional<std::string> find_path(const std::string& name, Kind kind) {
  if (is_kind(name, kind)) {
    return name;
  }
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    if (end > start) {
      components.push_back(name.substr(start, end - start));
    }
    start = end + 1;
  }
  if (components.empty() || name.back() == '/') {
    return std::nullopt;
  }
  std::string found = name.front() == '/' ? "/" : "";
  for (std::size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    const auto entry = find_component(found, components[i], last ? kind : Kind::directory);
    if (!entry) {
      return std::nullopt;
    }
    found += *entry;
    if (!last) {
      found += '/';
    }
  }
  return found;
}

class PosixInputFile final : public InputFile {
 public:
  PosixInputFile(int fd, std::string path, std::uint64_t length)
      : fd_(fd), path_(std::move(path)), length_(length) {}
  ~PosixInputFile() override { ::close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, size);
      if (got >= 0) {
        return static_cast<std::size_t>(got);
      }
      if (errno != EINTR) {
        throw HostFailure(path_ + ": " + std::strerror(errno));
      }
    }
  }
  [[nodiscard]] std::uint64_t length() const override { return length_; }

 private:
  int fd_;
  std::string path_;
  std::uint64_t length_;
};

}  // namespace

std::optional<std::string> find_regular_file(const std::string& name) {
  if (auto found = find_path(name, Kind::regular_file)) {
    return found;
  }
  // PROG. names the file PROG when no file PROG. exists, as on DOS.
  if (!name.empty() && name.back() == '.') {
    return find_path(name.substr(0, name.size() - 1), Kind::regular_file);
  }
  return std::nullopt;
}

std::unique_ptr<InputFile> PosixFileSystem::open_file(const std::string& full_name) {
  const auto path = find_regular_file(full_name);
  if (!path) {
    return nullptr;
  }
  if (after_search) {
    after_search(*path);
  }
  const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      return nullptr;  // gone since the search
    }
    throw HostFailure(*path + ": " + std::strerror(errno));
  }
  struct stat info {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &info) != 0 || flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const std::string text = *path + ": " + std::strerror(errno);
    ::close(fd);
    throw HostFailure(text);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);  // no longer what the search found
    return nullptr;
  }
  return std::make_unique<PosixInputFile>(fd, *path, static_cast<std::uint64_t>(info.st_size));
}

NonFile PosixFileSystem::non_file(const std::string& name) {
  std::optional<std::string> path;
  try {
    path = find_path(name, Kind::no_regular_file);
  } catch (const HostFailure&) {
    return NonFile::nothing;  // a folder on the way that cannot be entered
  }
  struct stat info {};
  if (!path || ::stat(path->c_str(), &info) != 0) {
    return NonFile::nothing;
  }
  if (S_ISDIR(info.st_mode)) {
    return NonFile::folder;
  }
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
    return NonFile::device;
  }
  return S_ISFIFO(info.st_mode) ? NonFile::fifo : NonFile::nothing;
}

std::string PosixFileSystem::current_directory_of_drive(char /*drive*/) {
  return {};  // POSIX names have no drives; never asked
}

}  // namespace meldor
