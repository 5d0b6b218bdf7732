#include "hosts/posix/serial_ports.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/posix/restore.hpp"
#include "platform/port_messages.hpp"
#include "platform/port_names.hpp"

#ifndef MELDOR_COM1
#define MELDOR_COM1 "/dev/ttyS0"
#endif
#ifndef MELDOR_COM2
#define MELDOR_COM2 "/dev/ttyS1"
#endif
#ifndef MELDOR_COM3
#define MELDOR_COM3 "/dev/ttyS2"
#endif
#ifndef MELDOR_COM4
#define MELDOR_COM4 "/dev/ttyS3"
#endif
// The folder of the devices where the serial ports are looked for.
#ifndef MELDOR_DEVICE_FOLDER
#define MELDOR_DEVICE_FOLDER "/dev"
#endif

namespace meldor {

namespace {

// `path` and the system's text for `error`.
std::string failure_text(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}
std::string failure_text(const std::string& path) { return failure_text(path, errno); }

// The failure of an operation on the open port `path` with `error`.
HostFailure port_failure(const std::string& path, int error) {
  if (port_lost(error)) {
    return HostFailure{path + std::string(adapter_lost)};
  }
  return HostFailure{failure_text(path, error)};
}

// Whether another program has taken terminal `fd` for its exclusive use
// (only root can open it then); unknown where the system cannot tell.
bool exclusive_already(int fd) {
#ifdef TIOCGEXCL
  int exclusive = 0;
  return ::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
#else
  static_cast<void>(fd);
  return false;
#endif
}

// The names in `folder` that begin with `prefix`, each behind `folder` and a
// "/", in the order people count them (ttyUSB2 before ttyUSB10).
std::vector<std::string> names_in(const std::string& folder, std::string_view prefix) {
  std::vector<std::string> found;
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) {
    return found;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != ".." && name.substr(0, prefix.size()) == prefix) {
      found.push_back(folder + "/" + std::string(name));
    }
  }
  ::closedir(listing);
  std::sort(found.begin(), found.end(),
            [](const std::string& a, const std::string& b) { return natural_less(a, b); });
  return found;
}

// Whether this process belongs to the group `group`.
bool in_group(gid_t group) {
  if (::getegid() == group) {
    return true;
  }
  const int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<std::size_t>(i)] == group) {
      return true;
    }
  }
  return false;
}

// The name of group `id` from /etc/group, where the groups of devices are
// kept; empty when it is not there. (The C library's lookup would need its
// shared modules, which a static program cannot count on.)
std::string group_name(gid_t id) {
  // Read with plain calls: the C++ streams would double the program.
  const int fd = ::open("/etc/group", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return {};
  }
  std::string groups;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
    groups.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  const std::string wanted = std::to_string(id);
  std::size_t start = 0;
  while (start < groups.size()) {
    const std::size_t end = std::min(groups.find('\n', start), groups.size());
    const std::string_view line(groups.data() + start, end - start);
    // name:password:id:members
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    const std::size_t third =
        second == std::string_view::npos ? second : line.find(':', second + 1);
    if (third != std::string_view::npos && line.substr(second + 1, third - second - 1) == wanted) {
      return std::string(line.substr(0, first));
    }
    start = end + 1;
  }
  return {};
}

// A device that may not be opened: when its group may read and write it and
// this process is not in that group, a second line says how to join it.
HostFailure access_denied(const std::string& path, int error) {
  std::string text = failure_text(path, error);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 ||
      (info.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP) || in_group(info.st_gid)) {
    return HostFailure{text};
  }
  const std::string name = group_name(info.st_gid);
  if (name.empty()) {
    return HostFailure{text};
  }
  return {text, "Zugriff hat die Gruppe " + name + ": sudo usermod -aG " + name +
                    " $USER, dann neu anmelden"};
}

}  // namespace

PortOpenError port_open_error(int error) {
  switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
    // A device node without its hardware, as /dev/ttyS1 to /dev/ttyS31 are
    // on most machines.
    case EIO: return PortOpenError::missing;
    case EISDIR: return PortOpenError::not_a_port;
    case EBUSY: return PortOpenError::in_use;  // another program took it alone
    case EACCES: return PortOpenError::access_denied;
    default: return PortOpenError::other;
  }
}

bool port_lost(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

std::string serial_device_path(int number) {
  static const char* const devices[] = {MELDOR_COM1, MELDOR_COM2, MELDOR_COM3, MELDOR_COM4};
  return port_device(number, devices[number - 1]);
}

namespace {

class PosixSerialPort final : public SerialPort {
 public:
  explicit PosixSerialPort(std::string path) : path_(std::move(path)) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
      const int error = errno;
      switch (port_open_error(error)) {
        case PortOpenError::missing: throw PortNotFound(failure_text(path_, error));
        case PortOpenError::not_a_port: throw PortNotFound(path_ + std::string(not_a_serial_port));
        case PortOpenError::in_use: throw HostFailure(path_ + std::string(port_in_use));
        case PortOpenError::access_denied: throw access_denied(path_, error);
        case PortOpenError::other: break;
      }
      throw HostFailure(failure_text(path_, error));
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const std::string text =
          errno == EWOULDBLOCK ? path_ + std::string(port_in_use) : failure_text(path_);
      ::close(fd_);
      throw HostFailure(text);
    }
    if (::tcgetattr(fd_, &saved_) != 0) {
      const bool no_port = errno == ENOTTY;
      const std::string text =
          no_port ? path_ + std::string(not_a_serial_port) : failure_text(path_);
      ::close(fd_);
      if (no_port) {
        throw PortNotFound(text);
      }
      throw HostFailure(text);
    }
    // No other program may open the port while this one uses it; one that
    // had it open before may open it again afterwards.
    exclusive_ = !exclusive_already(fd_) && ::ioctl(fd_, TIOCEXCL) == 0;
    termios line = saved_;
    ::cfmakeraw(&line);
    line.c_cflag |= CLOCAL | CREAD | CS8;
    line.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB | PARENB);
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    ::cfsetispeed(&line, B9600);
    ::cfsetospeed(&line, B9600);
    remember_terminal_settings(RestoreSlot::serial_port, fd_, saved_, exclusive_);
    if (::tcsetattr(fd_, TCSANOW, &line) != 0) {
      const std::string text = failure_text(path_);
      close_port();
      throw HostFailure(text);
    }
    // A device without modem lines (a pseudo-terminal) refuses this.
    const int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIS, &lines);
    // What the port held from before (an adapter just plugged in, an earlier
    // program) belongs to no reply.
    ::tcflush(fd_, TCIOFLUSH);
  }

  ~PosixSerialPort() override { close_port(); }
  PosixSerialPort(const PosixSerialPort&) = delete;
  PosixSerialPort& operator=(const PosixSerialPort&) = delete;

  std::size_t write_some(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (written >= 0) {
        done += static_cast<std::size_t>(written);
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        break;  // the port takes nothing now (output suspended, a full buffer)
      } else if (errno != EINTR) {
        throw port_failure(path_, errno);
      }
    }
    return done;
  }

  [[nodiscard]] HostFailure write_timed_out() const override {
    HostFailure timed_out(path_ + ": " + std::strerror(ETIMEDOUT));
    return timed_out;
  }

  std::size_t bytes_waiting() override {
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) != 0) {
      throw port_failure(path_, errno);
    }
    if (waiting == 0) {
      // A port that has gone away (an unplugged adapter, a closed
      // pseudo-terminal) says so only here.
      pollfd watch{fd_, POLLIN, 0};
      if (::poll(&watch, 1, 0) == 1 && (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        throw port_failure(path_, EIO);
      }
    }
    return waiting > 0 ? static_cast<std::size_t>(waiting) : 0;
  }

  std::string read(std::size_t size) override {
    std::string bytes(size, '\0');
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::read(fd_, bytes.data() + done, size - done);
      if (got > 0) {
        done += static_cast<std::size_t>(got);
      } else if (got == 0 || errno == EAGAIN) {
        break;
      } else if (errno != EINTR) {
        throw port_failure(path_, errno);
      }
    }
    bytes.resize(done);
    return bytes;
  }

 private:
  void close_port() {
    if (fd_ < 0) {
      return;
    }
    // Bytes still unread belong to no reply; dropped first, they cannot be
    // echoed back to the controller by old settings that echo.
    ::tcflush(fd_, TCIFLUSH);
    ::tcsetattr(fd_, TCSANOW, &saved_);
    if (exclusive_) {
      ::ioctl(fd_, TIOCNXCL);
    }
    forget_terminal_settings(RestoreSlot::serial_port);
    ::close(fd_);
    fd_ = -1;
  }

  std::string path_;
  int fd_ = -1;
  bool exclusive_ = false;
  termios saved_{};
};

}  // namespace

std::unique_ptr<SerialPort> PosixSerialPorts::open(int number) {
  return std::make_unique<PosixSerialPort>(serial_device_path(number));
}

std::string PosixSerialPorts::device_from_environment(int number) const {
  return setting(port_variable(number).c_str(), [](const char* name) { return std::getenv(name); });
}

std::vector<std::string> PosixSerialPorts::existing_ports() const {
  const std::string folder = MELDOR_DEVICE_FOLDER;
  std::vector<std::string> ports = names_in(folder + "/serial/by-id", "");
  for (const std::string_view kind : {"ttyUSB", "ttyACM"}) {
    const std::vector<std::string> found = names_in(folder, kind);
    ports.insert(ports.end(), found.begin(), found.end());
  }
  return ports;
}

}  // namespace meldor
