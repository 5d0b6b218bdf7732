#include "hosts/windows/serial_ports.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "hosts/windows/restore.hpp"
#include "hosts/windows/text.hpp"
#include "platform/port_messages.hpp"
#include "platform/port_names.hpp"

namespace meldor {

namespace {

// A write returns after this at the latest with what the port took; the
// upload gives up on a port that takes nothing for its own deadline.
constexpr DWORD write_wait_ms = 50;

// The port that is open and its old settings, for the end by a console
// event; the slot is filled before it is made active.
struct SavedPort {
  std::atomic<bool> active{false};
  HANDLE handle = nullptr;
  DCB line{};
  COMMTIMEOUTS timeouts{};
};

SavedPort saved_port;

// The failure of an operation on the open port `name` with `error`.
HostFailure port_failure(const std::string& name, DWORD error) {
  if (port_lost(error)) {
    return HostFailure{name + std::string(adapter_lost)};
  }
  return HostFailure{failure_text(name, error)};
}

void restore_saved_port() {
  if (saved_port.active.exchange(false)) {
    ::PurgeComm(saved_port.handle, PURGE_RXABORT | PURGE_RXCLEAR);
    ::SetCommState(saved_port.handle, &saved_port.line);
    ::SetCommTimeouts(saved_port.handle, &saved_port.timeouts);
  }
}

}  // namespace

bool port_lost(unsigned long error) {
  switch (error) {
    case ERROR_BAD_COMMAND:
    case ERROR_DEVICE_REMOVED:
    case ERROR_OPERATION_ABORTED:
    case ERROR_GEN_FAILURE:
    case ERROR_ACCESS_DENIED:  // a USB adapter's driver after the removal
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_NOT_READY: return true;  // wine's word for a line that hung up
    default: return false;
  }
}

std::wstring serial_port_name(int number) {
  return utf8_to_wide(port_device(number, "COM" + std::to_string(number), system_environment()));
}

std::wstring serial_device_name(const std::wstring& port_name) {
  if (port_name.rfind(L"\\\\", 0) == 0) {
    return port_name;
  }
  return L"\\\\.\\" + port_name;
}

namespace {

class WindowsSerialPort final : public SerialPort {
 public:
  // Share mode 0: the port is this program's alone while it is open.
  explicit WindowsSerialPort(const std::wstring& port_name)
      : name_(wide_to_utf8(port_name)),
        handle_(::CreateFileW(serial_device_name(port_name).c_str(), GENERIC_READ | GENERIC_WRITE,
                              0, nullptr, OPEN_EXISTING, 0, nullptr)) {
    if (handle_ == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_ACCESS_DENIED) {
        // A folder or a file is no port; a port may be open in another
        // program.
        if (::GetFileAttributesW(port_name.c_str()) != INVALID_FILE_ATTRIBUTES) {
          throw PortNotFound(name_ + std::string(not_a_serial_port));
        }
        throw HostFailure(name_ + std::string(port_in_use));
      }
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
          error == ERROR_INVALID_NAME || error == ERROR_INVALID_FUNCTION) {
        throw PortNotFound(failure_text(name_, error));
      }
      throw HostFailure(failure_text(name_, error));
    }
    saved_line_.DCBlength = sizeof saved_line_;
    if (::GetFileType(handle_) != FILE_TYPE_CHAR || ::GetCommState(handle_, &saved_line_) == 0 ||
        ::GetCommTimeouts(handle_, &saved_timeouts_) == 0) {
      // A file, NUL, a console: no communications device.
      ::CloseHandle(handle_);
      handle_ = INVALID_HANDLE_VALUE;
      throw PortNotFound(name_ + std::string(not_a_serial_port));
    }
    DCB line = saved_line_;
    line.BaudRate = CBR_9600;
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    line.fBinary = TRUE;
    line.fParity = FALSE;
    line.fOutxCtsFlow = FALSE;
    line.fOutxDsrFlow = FALSE;
    line.fDtrControl = DTR_CONTROL_ENABLE;
    line.fDsrSensitivity = FALSE;
    line.fOutX = FALSE;
    line.fInX = FALSE;
    line.fErrorChar = FALSE;
    line.fNull = FALSE;
    line.fRtsControl = RTS_CONTROL_ENABLE;
    line.fAbortOnError = FALSE;
    // Flow control is off, but the system checks these all the same: what
    // the port held before may not pass its checks.
    line.XonChar = 0x11;
    line.XoffChar = 0x13;
    line.XonLim = queue_size / 2;
    line.XoffLim = queue_size / 8;
    line.ErrorChar = 0;
    line.EofChar = 0;
    line.EvtChar = 0;
    // Reads return at once with what is waiting.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutConstant = write_wait_ms;
    saved_port.active = false;
    saved_port.handle = handle_;
    saved_port.line = saved_line_;
    saved_port.timeouts = saved_timeouts_;
    saved_port.active = true;
    remember_restorer(RestoreSlot::serial_port, restore_saved_port);
    restore_ = true;
    // The queues first: a driver may set the line anew when they change.
    if (::SetupComm(handle_, queue_size, queue_size) == 0 || ::SetCommState(handle_, &line) == 0 ||
        ::SetCommTimeouts(handle_, &timeouts) == 0) {
      fail();
    }
    ::EscapeCommFunction(handle_, SETDTR);
    ::EscapeCommFunction(handle_, SETRTS);
    // What the port held from before (an adapter just plugged in, an earlier
    // program) belongs to no reply.
    ::PurgeComm(handle_, PURGE_RXCLEAR | PURGE_TXCLEAR);
  }

  ~WindowsSerialPort() override { close_port(); }
  WindowsSerialPort(const WindowsSerialPort&) = delete;
  WindowsSerialPort& operator=(const WindowsSerialPort&) = delete;

  std::size_t write_some(std::string_view bytes) override {
    DWORD done = 0;
    if (!bytes.empty() &&
        ::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) == 0) {
      const DWORD error = ::GetLastError();
      // USB serial drivers report a write that timed out as ERROR_SEM_TIMEOUT.
      if (error != ERROR_TIMEOUT && error != ERROR_SEM_TIMEOUT) {
        throw port_failure(name_, error);
      }
    }
    return done;
  }

  [[nodiscard]] HostFailure write_timed_out() const override {
    return HostFailure(failure_text(name_, ERROR_TIMEOUT));
  }

  std::size_t bytes_waiting() override {
    DWORD errors = 0;
    COMSTAT status{};
    if (::ClearCommError(handle_, &errors, &status) == 0) {
      throw port_failure(name_, ::GetLastError());
    }
    return status.cbInQue;
  }

  std::string read(std::size_t size) override {
    std::string bytes(size, '\0');
    DWORD got = 0;
    if (::ReadFile(handle_, bytes.data(), static_cast<DWORD>(size), &got, nullptr) == 0) {
      throw port_failure(name_, ::GetLastError());
    }
    bytes.resize(got);
    return bytes;
  }

 private:
  [[noreturn]] void fail() {
    const std::string text = failure_text(name_, ::GetLastError());
    close_port();
    throw HostFailure(text);
  }

  void close_port() {
    if (handle_ == INVALID_HANDLE_VALUE) {
      return;
    }
    if (restore_) {
      saved_port.active = false;
      forget_restorer(RestoreSlot::serial_port);
      // Unread bytes go first: settings that echo would send them back.
      ::PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR);
      ::SetCommState(handle_, &saved_line_);
      ::SetCommTimeouts(handle_, &saved_timeouts_);
    }
    ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

  // The sizes of the port's queues; the kernel keeps what arrives between two
  // polls there.
  static constexpr DWORD queue_size = 4096;

  std::string name_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool restore_ = false;
  DCB saved_line_{};
  COMMTIMEOUTS saved_timeouts_{};
};

}  // namespace

std::unique_ptr<SerialPort> WindowsSerialPorts::open(int number) {
  return std::make_unique<WindowsSerialPort>(serial_port_name(number));
}

std::string WindowsSerialPorts::device_from_environment(int number) const {
  return setting(port_variable(number).c_str(), system_environment());
}

std::vector<std::string> WindowsSerialPorts::existing_ports() const {
  std::vector<std::string> ports;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return ports;
  }
  for (DWORD index = 0;; ++index) {
    wchar_t value_name[256];
    DWORD name_length = 256;
    wchar_t data[256] = {};
    DWORD data_size = sizeof data - sizeof data[0];  // room for the final zero
    DWORD type = 0;
    const LONG result = ::RegEnumValueW(key, index, value_name, &name_length, nullptr, &type,
                                        reinterpret_cast<BYTE*>(data), &data_size);
    if (result == ERROR_NO_MORE_ITEMS) {
      break;
    }
    if (result == ERROR_SUCCESS && type == REG_SZ && data[0] != L'\0') {
      ports.push_back(wide_to_utf8(data));
    }
  }
  ::RegCloseKey(key);
  // COM3 before COM10.
  std::sort(ports.begin(), ports.end(),
            [](const std::string& a, const std::string& b) { return natural_less(a, b); });
  return ports;
}

}  // namespace meldor
