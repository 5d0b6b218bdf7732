// The screen and the listing into files: bytes as the program wrote them,
// CR LF line ends on the screen; the console test that tells them apart.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "hosts/windows/console.hpp"
#include "hosts/windows/windows_host.hpp"

namespace meldor {
namespace {

namespace fs = std::filesystem;

// Standard output and standard error into two files for the time of a test.
class RedirectedChannels : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string base = "meldor-console-" + std::to_string(::GetCurrentProcessId());
    out_path_ = fs::temp_directory_path() / (base + ".out");
    err_path_ = fs::temp_directory_path() / (base + ".err");
    old_out_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    old_err_ = ::GetStdHandle(STD_ERROR_HANDLE);
    out_ = open(out_path_);
    err_ = open(err_path_);
    ::SetStdHandle(STD_OUTPUT_HANDLE, out_);
    ::SetStdHandle(STD_ERROR_HANDLE, err_);
  }
  void TearDown() override {
    ::SetStdHandle(STD_OUTPUT_HANDLE, old_out_);
    ::SetStdHandle(STD_ERROR_HANDLE, old_err_);
    close();
    fs::remove(out_path_);
    fs::remove(err_path_);
  }
  void close() {
    if (out_ != nullptr) {
      ::CloseHandle(out_);
      ::CloseHandle(err_);
      out_ = err_ = nullptr;
    }
  }
  static HANDLE open(const fs::path& path) {
    return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path out_path_, err_path_;
  HANDLE old_out_ = nullptr, old_err_ = nullptr, out_ = nullptr, err_ = nullptr;
};

// The wait for a key at the end: only the one process on a console of its
// own, with all three standard handles on it.
TEST(OwnConsole, WaitsForAKeyOnlyAsTheOneProcessOnItsConsole) {
  const struct {
    unsigned long processes;  // 0: GetConsoleProcessList failed (no console)
    bool consoles;
    bool waits;
  } cases[] = {
      {1, true, true},    // a double-click, a file dropped onto it
      {2, true, false},   // from cmd or PowerShell
      {3, true, false},   // from a batch file in cmd
      {1, false, false},  // a handle redirected
      {2, false, false}, {0, false, false}, {0, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(waits_for_key(c.processes, c.consoles), c.waits) << c.processes << " " << c.consoles;
  }
}

TEST_F(RedirectedChannels, FilesAreNoConsoleAndNeitherIsTheNullDevice) {
  EXPECT_FALSE(is_console(out_));
  const HANDLE null =
      ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(is_console(null));
  ::CloseHandle(null);
  EXPECT_FALSE(is_console(INVALID_HANDLE_VALUE));
  WindowsListingOutput listing;
  EXPECT_FALSE(listing.is_console());
}

TEST_F(RedirectedChannels, ScreenHasCrLfBytesUnchangedAndChannelsInterleaveAsWritten) {
  {
    WindowsListingOutput listing;
    WindowsScreen screen;
    screen.print("Gew\x84hrleistung\n\n");
    listing.write("0004: 00 END\r\n\r\n");
    screen.print_host_text(
        "Pr\xC3\xBC"
        "fung\x1b[2J\n");
    screen.print_host_text("\xE2\x82\xAC \xCE\xA9\n");  // no euro sign in code page 437
    listing.write("\x81\x1a\r\n");
    screen.set_cursor_visible(false);  // no console: nothing happens
    screen.move_cursor_to_column(79);
    screen.print("Programmende.\n");
  }
  close();
  EXPECT_EQ(contents(err_path_),
            "Gew\x84hrleistung\r\n\r\nPr\x81"
            "fung\x1b[2J\r\n? \xEA\r\nProgrammende.\r\n");
  EXPECT_EQ(contents(out_path_), "0004: 00 END\r\n\r\n\x81\x1a\r\n");
}

TEST_F(RedirectedChannels, AListingThatCannotBeWrittenIsAHostFailure) {
  const HANDLE read_only =
      ::CreateFileW(out_path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  ::SetStdHandle(STD_OUTPUT_HANDLE, read_only);
  {
    WindowsListingOutput listing;
    try {
      listing.write("0004: 00 END\r\n");
      FAIL() << "a write to a file open for reading went through";
    } catch (const HostFailure& failure) {
      EXPECT_EQ(std::string(failure.what()).rfind("Standardausgabe: ", 0), 0U) << failure.what();
    }
  }
  ::CloseHandle(read_only);
}

}  // namespace
}  // namespace meldor
