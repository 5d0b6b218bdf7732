/*
 * Converts texts between the program's encodings and UTF-16, and builds on that for error
 * messages, environment values and the command line. Messages go from system_error_text through
 * failure_text, which puts the name in front. Environment lookups keep their latest value in
 * storage owned by the lookup function.
 */
#include "hosts/windows/text.hpp"

#include <windows.h>

#include <memory>

#include "platform/cp437.hpp"

namespace meldor {

std::wstring utf8_to_wide(std::string_view text) {
  // The system call rejects a length of 0, so empty text is answered here.
  if (text.empty()) {
    return {};
  }
  const int size = static_cast<int>(text.size());
  // The first call only measures and the second fills. As the size is given explicitly, no final
  // zero is counted or written.
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string wide_to_utf8(std::wstring_view text) {
  if (text.empty()) {
    return {};
  }
  const int size = static_cast<int>(text.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::wstring cp437_to_wide(std::string_view text) {
  const std::u16string wide = cp437_to_utf16(text);
  return {wide.begin(), wide.end()};
}

std::string system_error_text(unsigned long code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, which LocalFree releases below. Inserts are ignored because
  // no arguments are passed for a message's placeholders.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text;
  if (length > 0 && buffer != nullptr) {
    text.assign(buffer, length);
  }
  ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  if (text.empty()) {
    return "Fehler " + std::to_string(code);
  }
  return wide_to_utf8(text);
}

std::string failure_text(std::string_view name, unsigned long code) {
  std::string text(name);
  text += ": ";
  text += system_error_text(code);
  return text;
}

EnvironmentLookup system_environment() {
  // Copies of the returned function share this one string, so a lookup through one copy also
  // overwrites the value that another returned.
  return [value = std::make_shared<std::string>()](const char* name) -> const char* {
    const std::wstring wide_name = utf8_to_wide(name);
    std::wstring wide(64, L'\0');
    for (;;) {
      ::SetLastError(ERROR_SUCCESS);
      const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), wide.data(),
                                                     static_cast<DWORD>(wide.size()));
      // 0 stands for both an unset and an empty variable. Only the last error tells them apart,
      // which is why it is cleared before each call.
      if (length == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
          return nullptr;
        }
        value->clear();  // set, and empty
        return value->c_str();
      }
      // A value of 63 characters fits the first buffer. One of 64 returns 65, and the loop asks
      // again, also if the value has grown meanwhile.
      if (length < wide.size()) {
        wide.resize(length);
        break;
      }
      wide.resize(length);  // the size it needs, its final zero included
    }
    *value = wide_to_utf8(wide);
    return value->c_str();
  };
}

// `"C:\a b\as.exe" x` gives ` x`. A quote that is never closed takes the whole line as the name
// and leaves an empty tail.
std::wstring command_line_tail(std::wstring_view command_line) {
  std::size_t end = 0;
  if (!command_line.empty() && command_line[0] == L'"') {
    end = command_line.find(L'"', 1);
    end = end == std::wstring_view::npos ? command_line.size() : end + 1;
  } else {
    while (end < command_line.size() && command_line[end] != L' ' && command_line[end] != L'\t') {
      ++end;
    }
  }
  return std::wstring(command_line.substr(end));
}

}  // namespace meldor
