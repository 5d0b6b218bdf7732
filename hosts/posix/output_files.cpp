/*
 * Replaces a file by way of a temporary one, so that its name never leads to half-written content.
 * The rename comes last, after the bytes are written, flushed and closed. When one of these steps
 * fails, give_up removes the temporary file and throws.
 */
#include "hosts/posix/output_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "hosts/posix/console.hpp"

namespace meldor {

namespace {

HostFailure failure(const std::string& name, int error) {
  return HostFailure{name + ": " + std::strerror(error)};
}

// The folder part of `name`, with its separator, or empty.
std::string folder_of(const std::string& name) {
  // "out/a.bin" gives "out/" and "a.bin" gives "", so the temporary file shares the target's
  // folder; rename cannot cross file systems.
  const std::size_t separator = name.rfind('/');
  return separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
}

}  // namespace

void PosixOutputFiles::replace_file(const std::string& name, std::string_view bytes) {
  // A name beside `name` that no other file has.
  std::string temporary;
  int descriptor = -1;
  for (unsigned attempt = 0; descriptor < 0; ++attempt) {
    temporary = folder_of(name) + ".meldor-as-" + std::to_string(::getpid()) + "-" +
                std::to_string(attempt) + ".tmp";
    descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL refuses a name already taken, and only that error leads to the next number, up to
    // 100.
    if (descriptor < 0 && (errno != EEXIST || attempt == 100)) {
      throw failure(name, errno);
    }
  }
  // The file it replaces keeps its modes.
  struct stat old {};
  if (::stat(name.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    static_cast<void>(::fchmod(descriptor, old.st_mode & 07777));
  }
  const auto give_up = [&](int error) {
    ::unlink(temporary.c_str());
    throw failure(name, error);
  };
  if (!write_all(descriptor, bytes) || ::fsync(descriptor) != 0) {
    // Kept before close, which may change errno.
    const int error = errno;
    ::close(descriptor);
    give_up(error);
  }
  if (::close(descriptor) != 0) {
    give_up(errno);
  }
  if (::rename(temporary.c_str(), name.c_str()) != 0) {
    give_up(errno);
  }
}

}  // namespace meldor
