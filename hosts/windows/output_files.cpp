/*
 * Replaces a file in one step, so that a failed write leaves the old contents in place. The bytes
 * go to a temporary file in the target's folder, which is flushed, closed and only then renamed
 * over the target.
 */
#include "hosts/windows/output_files.hpp"

#include <windows.h>

#include <string>

#include "hosts/windows/console.hpp"
#include "hosts/windows/text.hpp"

namespace meldor {

namespace {

// The folder part of `name`, with its separator (or the drive's colon), or
// empty.
std::wstring folder_of(const std::wstring& name) {
  // "C:out.com" gives "C:", which keeps the temporary file in that drive's current folder.
  const std::size_t separator = name.find_last_of(L"\\/:");
  return separator == std::wstring::npos ? std::wstring() : name.substr(0, separator + 1);
}

}  // namespace

void WindowsOutputFiles::replace_file(const std::string& name, std::string_view bytes) {
  const std::wstring target = utf8_to_wide(name);
  // A name beside `name` that no other file has.
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  // CREATE_NEW refuses a name that exists, and only that error leads to the next number, up to
  // 100. Any other error ends the loop at once.
  for (unsigned attempt = 0; file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = folder_of(target) + L".meldor-as-" + std::to_wstring(::GetCurrentProcessId()) +
                L"-" + std::to_wstring(attempt) + L".tmp";
    file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = ::GetLastError();
    if (file == INVALID_HANDLE_VALUE && (error != ERROR_FILE_EXISTS || attempt == 100)) {
      throw HostFailure(failure_text(name, error));
    }
  }
  const auto give_up = [&](DWORD error) {
    ::DeleteFileW(temporary.c_str());
    throw HostFailure(failure_text(name, error));
  };
  if (!write_all(file, bytes) || ::FlushFileBuffers(file) == 0) {
    // Read before CloseHandle, which could replace it.
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    give_up(error);
  }
  if (::CloseHandle(file) == 0) {
    give_up(::GetLastError());
  }
  if (::MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    give_up(::GetLastError());
  }
}

}  // namespace meldor
