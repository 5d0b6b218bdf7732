// Names in the DOS style on a real Windows file system: what counts as a
// file, and the current folder of each drive.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "platform/windows/files.hpp"
#include "platform/windows/text.hpp"

namespace meldor {
namespace {

namespace fs = std::filesystem;

class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("meldor-files-" + std::to_string(::GetCurrentProcessId()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    old_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    ::SetEnvironmentVariableW(L"=C:", nullptr);
    fs::current_path(old_);
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(root_);
  }
  static void make_file(const fs::path& path, const std::string& bytes = "x") {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  fs::path root_;
  fs::path old_;
  WindowsFileSystem files_;
};

TEST(DeviceNames, ReservedNamesWithOrWithoutExtensionAreDevices) {
  for (const char* name : {"NUL", "nul.dat", "CON", "PRN.TXT", "AUX", "COM1.DAT", "com9", "LPT1",
                           "C:\\WORK\\NUL.DAT", "A:COM2.BIN", "..\\aux", "CONOUT$", "NUL .DAT"}) {
    EXPECT_TRUE(names_device(name)) << name;
  }
  for (const char* name : {"NULL.DAT", "COM.DAT", "COM0", "COM10", "CONSOLE", "PROG.NUL",
                           "NUL\\PROG.DAT", "LPT", "XCOM1"}) {
    EXPECT_FALSE(names_device(name)) << name;
  }
}

TEST_F(WindowsFiles, FilesHiddenAndSystemFilesCountFoldersAndDevicesDoNot) {
  make_file("PROG.DAT");
  make_file("HIDDEN.DAT");
  make_file("SYSTEM.DAT");
  ::SetFileAttributesW(L"HIDDEN.DAT", FILE_ATTRIBUTE_HIDDEN);
  ::SetFileAttributesW(L"SYSTEM.DAT", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
  fs::create_directories("FOLDER.DAT");
  EXPECT_EQ(files_.find_file("PROG.DAT"), "PROG.DAT");
  EXPECT_EQ(files_.find_file("prog.dat"), "prog.dat");  // as written; the system ignores case
  EXPECT_EQ(files_.find_file("HIDDEN.DAT"), "HIDDEN.DAT");
  EXPECT_EQ(files_.find_file("SYSTEM.DAT"), "SYSTEM.DAT");
  EXPECT_EQ(files_.find_file("FOLDER.DAT"), std::nullopt);
  EXPECT_EQ(files_.find_file("MISSING.DAT"), std::nullopt);
  EXPECT_EQ(files_.find_file("NUL.DAT"), std::nullopt);
  EXPECT_EQ(files_.find_file("COM1.DAT"), std::nullopt);
  EXPECT_EQ(files_.find_file("CON"), std::nullopt);
  EXPECT_EQ(files_.find_file(""), std::nullopt);
}

TEST_F(WindowsFiles, WildcardsMatchNothing) {
  make_file("PROG.DAT");
  EXPECT_EQ(files_.find_file("*.DAT"), std::nullopt);
  EXPECT_EQ(files_.find_file("PRO?.DAT"), std::nullopt);
}

TEST_F(WindowsFiles, LoneDotNamesTheFileWithoutExtension) {
  make_file("PROG");
  EXPECT_EQ(files_.find_file("PROG."), "PROG.");
  EXPECT_EQ(files_.find_file("PROG.DAT"), std::nullopt);
}

TEST_F(WindowsFiles, NamesWithDriveFoldersAndSlashes) {
  fs::create_directories("WORK");
  make_file("WORK\\PROG.DAT", "12345");
  const std::string drive_path = wide_to_utf8((root_ / "WORK" / "PROG.DAT").wstring());
  EXPECT_EQ(files_.find_file(drive_path), drive_path);
  EXPECT_EQ(files_.find_file("WORK\\PROG.DAT"), "WORK\\PROG.DAT");
  EXPECT_EQ(files_.find_file(".\\WORK\\..\\WORK\\PROG.DAT"), ".\\WORK\\..\\WORK\\PROG.DAT");
  EXPECT_EQ(files_.file_length("WORK\\PROG.DAT"), 5U);
  const auto file = files_.open_file("WORK\\PROG.DAT");
  std::uint8_t buffer[16];
  EXPECT_EQ(file->read(buffer, sizeof buffer), 5U);
  EXPECT_EQ(file->read(buffer, sizeof buffer), 0U);
}

TEST_F(WindowsFiles, NonAsciiNamesReachTheSystemAsTheyWereTyped) {
  ::CloseHandle(::CreateFileW(L"Pr\u00FCfung.DAT", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  EXPECT_EQ(files_.find_file("Pr\xC3\xBC"
                             "fung.DAT"),
            "Pr\xC3\xBC"
            "fung.DAT");
}

TEST_F(WindowsFiles, OpenAndLengthReportTheSystemsError) {
  for (const auto& action : {+[](WindowsFileSystem& f) { f.open_file("MISSING.DAT"); },
                             +[](WindowsFileSystem& f) { f.file_length("MISSING.DAT"); }}) {
    try {
      action(files_);
      FAIL() << "no failure";
    } catch (const HostFailure& failure) {
      const std::string text = failure.what();
      EXPECT_EQ(text.rfind("MISSING.DAT: ", 0), 0U) << text;
      EXPECT_GT(text.size(), std::string("MISSING.DAT: ").size()) << text;
    }
  }
}

TEST_F(WindowsFiles, EachDriveHasItsCurrentFolder) {
  // The current drive: the process's current folder.
  const std::wstring current = root_.wstring();
  ASSERT_GE(current.size(), 3U);
  const char drive = static_cast<char>(current[0]);
  EXPECT_EQ(files_.current_directory_of_drive(drive), wide_to_utf8(current.substr(3)));
  const char lower = static_cast<char>(drive | 0x20);
  EXPECT_EQ(files_.current_directory_of_drive(lower), wide_to_utf8(current.substr(3)));
  // Another drive: the folder the system keeps for it, the root at first.
  if (drive != 'C' && drive != 'c') {
    EXPECT_EQ(files_.current_directory_of_drive('C'), "");
    ::SetEnvironmentVariableW(L"=C:", L"C:\\windows\\system32\\");
    EXPECT_EQ(files_.current_directory_of_drive('c'), "windows\\system32");
  }
}

TEST_F(WindowsFiles, ADriveThatDoesNotExistIsAHostFailure) {
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    if (::GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR) {
      continue;
    }
    try {
      files_.current_directory_of_drive(letter);
      FAIL() << letter << ": has a current folder";
    } catch (const HostFailure& failure) {
      EXPECT_EQ(std::string(failure.what()).rfind(std::string("Laufwerk ") + letter + ": ", 0), 0U)
          << failure.what();
    }
    return;
  }
  GTEST_SKIP() << "every drive from Q: to Y: exists";
}

}  // namespace
}  // namespace meldor
