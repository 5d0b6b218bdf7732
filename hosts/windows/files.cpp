/*
 * Opens host files for reading, tells folders and devices apart from missing names, and finds a
 * drive's current folder. Names arrive as UTF-8 and are widened just before each system call.
 * Device names are sorted out by their text before the system is asked about them. A name that
 * leads to no disk file gives a null pointer, while other errors on opening are thrown as
 * HostFailure. An opened handle passes into the returned InputFile, whose destructor closes it.
 */
#include "hosts/windows/files.hpp"

#include <windows.h>

#include <algorithm>
#include <array>

#include "hosts/windows/text.hpp"

namespace meldor {

namespace {

// Changes ASCII letters only, so 'a' (97) becomes 'A' (65). The bytes of a multi-byte UTF-8
// character lie outside a to z and stay as they are.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) {
      return false;
    }
  }
  return true;
}

// Owns the handle from construction on. Copying is deleted because two objects would close the
// same handle twice.
class WindowsInputFile final : public InputFile {
 public:
  WindowsInputFile(HANDLE handle, std::string path, std::uint64_t length)
      : handle_(handle), path_(std::move(path)), length_(length) {}
  ~WindowsInputFile() override { ::CloseHandle(handle_); }
  WindowsInputFile(const WindowsInputFile&) = delete;
  WindowsInputFile& operator=(const WindowsInputFile&) = delete;

  // May return fewer bytes than asked for, so a caller has to go on until it gets 0, the end of
  // the file. One call reads at most 1 MiB (1 << 20 bytes), which also keeps the cast of a 64-bit
  // size to DWORD from cutting off high bits.
  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    DWORD got = 0;
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 20U));
    if (::ReadFile(handle_, buffer, piece, &got, nullptr) == 0) {
      throw HostFailure(failure_text(path_, ::GetLastError()));
    }
    return got;
  }

  [[nodiscard]] std::uint64_t length() const override { return length_; }

 private:
  HANDLE handle_;
  std::string path_;
  std::uint64_t length_;
};

}  // namespace

// Reduces the name to what decides: the part behind the last separator or colon, cut at its first
// dot, without the blanks at its end. "C:\tmp\nul .txt" goes to "nul .txt", then "nul ", then
// "nul", which matches NUL.
bool names_device(std::string_view name) {
  const std::size_t separator = name.find_last_of("\\/:");
  std::string_view last = separator == std::string_view::npos ? name : name.substr(separator + 1);
  // Without a dot, find gives npos and substr keeps the whole component.
  last = last.substr(0, last.find('.'));
  while (!last.empty() && last.back() == ' ') {
    last.remove_suffix(1);
  }
  static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN",    "AUX",
                                                            "NUL", "CONIN$", "CONOUT$"};
  if (std::any_of(plain.begin(), plain.end(), [&](std::string_view device) {
        return equal_ignoring_ascii_case(last, device);
      })) {
    return true;
  }
  // Exactly four characters with a digit from 1 to 9: "com1" is a device, "COM0" and "COM10" are
  // not. The length is tested first, so that last[3] exists.
  return last.size() == 4 && last[3] >= '1' && last[3] <= '9' &&
         (equal_ignoring_ascii_case(last.substr(0, 3), "COM") ||
          equal_ignoring_ascii_case(last.substr(0, 3), "LPT"));
}

std::unique_ptr<InputFile> WindowsFileSystem::open_file(const std::string& full_name) {
  // Device names have to go before CreateFileW, which would open the device itself.
  if (full_name.empty() || names_device(full_name)) {
    return nullptr;
  }
  // Without backup semantics a folder does not open; wildcard characters
  // make the name invalid. What opened is checked: a file on a disk.
  const HANDLE handle = ::CreateFileW(utf8_to_wide(full_name).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Kept at once, because GetFileAttributesW below may replace the thread's last error, and the
    // exception has to report the failure to open.
    const DWORD error = ::GetLastError();
    switch (error) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_NAME:
      case ERROR_BAD_PATHNAME:
      case ERROR_DIRECTORY:
      case ERROR_INVALID_DRIVE:
      case ERROR_BAD_NETPATH:
      case ERROR_BAD_NET_NAME:
      case ERROR_FILENAME_EXCED_RANGE: return nullptr;
      case ERROR_ACCESS_DENIED: {
        // A folder of that name, or a file this user may not read.
        const DWORD attributes = ::GetFileAttributesW(utf8_to_wide(full_name).c_str());
        // Attributes that can be read and show no folder mean that the file exists but is denied:
        // that leaves the switch and is thrown instead of passing for a missing file.
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          return nullptr;
        }
        break;
      }
      default: break;
    }
    throw HostFailure(failure_text(full_name, error));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(handle) != FILE_TYPE_DISK || ::GetFileInformationByHandle(handle, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(handle);
    return nullptr;
  }
  // The size comes in two 32-bit halves. The high one is widened before the shift: high 1 and low
  // 5 give 4294967301.
  const std::uint64_t length =
      (std::uint64_t{info.nFileSizeHigh} << 32U) | std::uint64_t{info.nFileSizeLow};
  return std::make_unique<WindowsInputFile>(handle, full_name, length);
}

NonFile WindowsFileSystem::non_file(const std::string& name) {
  if (name.empty()) {
    return NonFile::nothing;
  }
  if (names_device(name)) {
    return NonFile::device;
  }
  // An existing ordinary file gives `nothing` too, so this answer alone does not show that the
  // name is free.
  const DWORD attributes = ::GetFileAttributesW(utf8_to_wide(name).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
             ? NonFile::folder
             : NonFile::nothing;
}

std::string WindowsFileSystem::current_directory_of_drive(char drive) {
  const wchar_t letter = static_cast<wchar_t>(upper(drive));
  const std::wstring root = {letter, L':', L'\\'};
  // Tested first, because GetFullPathNameW only works on the text of a name and does not check
  // that the drive exists.
  if (::GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR) {
    throw HostFailure(failure_text(std::string("Laufwerk ") + upper(drive), ERROR_INVALID_DRIVE));
  }
  // A drive letter and colon without a backslash mean the current folder of that drive; with the
  // backslash they would mean its root.
  const std::wstring relative = {letter, L':'};
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(relative.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) {
      throw HostFailure(failure_text(std::string("Laufwerk ") + upper(drive), ::GetLastError()));
    }
    // When the path fits, the length excludes the final zero and is below the buffer's size.
    // Otherwise it is the size needed, zero included: a path of 299 characters returns 300 first,
    // and 299 on the next round.
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  // "X:\folder\below" or "X:\": the part below the root.
  std::wstring_view below(full);
  if (below.size() >= 3 && below[1] == L':' && below[2] == L'\\') {
    below.remove_prefix(3);
  }
  while (!below.empty() && below.back() == L'\\') {
    below.remove_suffix(1);
  }
  return wide_to_utf8(below);
}

}  // namespace meldor
