// Names in the DOS style on a real Windows file system: what counts as a
// file, and the current folder of each drive.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "driver/run.hpp"
#include "hosts/windows/files.hpp"
#include "hosts/windows/text.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

namespace fs = std::filesystem;

// Gives each test a new, empty folder as the current one, so that relative names reach only the
// files the test made. The current folder belongs to the whole process, and some tests move it to
// another drive, so it is saved before and restored afterwards. The process id and the test name
// in the path keep parallel runs apart.
class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("meldor-files-" + std::to_string(::GetCurrentProcessId()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left.
    fs::remove_all(root_);
    fs::create_directories(root_);
    old_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    // Has to come first: Windows does not remove a folder that is the current folder of a process.
    fs::current_path(old_);
    // One test makes a read-only file, and that attribute can prevent deletion, so attributes are
    // reset before the folder is removed.
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(root_);
  }
  static void make_file(const fs::path& path, const std::string& bytes = "x") {
    // Binary mode keeps CR LF as written. The temporary stream closes at the end of the statement,
    // so the file is complete and free when a test opens it.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Whether the name opens as a file.
  bool found(const std::string& name) { return files_.open_file(name) != nullptr; }

  fs::path root_;
  fs::path old_;
  WindowsFileSystem files_;
};

TEST(DeviceNames, ReservedNamesWithOrWithoutExtensionAreDevices) {
  // Neither folder, drive, case, extension nor a blank before the dot changes what counts as a
  // device.
  for (const char* name : {"NUL", "nul.dat", "CON", "PRN.TXT", "AUX", "COM1.DAT", "com9", "LPT1",
                           "C:\\WORK\\NUL.DAT", "A:COM2.BIN", "..\\aux", "CONOUT$", "NUL .DAT"}) {
    EXPECT_TRUE(names_device(name)) << name;
  }
  // Only the last part of the path up to its dot is compared, and as a whole: NUL as an extension
  // or as a folder is harmless, and COM takes exactly one digit from 1 to 9.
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
  // A folder with a file's extension, so the name alone cannot decide.
  fs::create_directories("FOLDER.DAT");
  EXPECT_TRUE(found("PROG.DAT"));
  EXPECT_TRUE(found("prog.dat"));  // the system ignores case
  EXPECT_TRUE(found("HIDDEN.DAT"));
  EXPECT_TRUE(found("SYSTEM.DAT"));
  EXPECT_FALSE(found("FOLDER.DAT"));
  EXPECT_FALSE(found("MISSING.DAT"));
  EXPECT_FALSE(found("MISSING\\PROG.DAT"));
  // Windows itself may open such a name as a device even though the folder holds no such file, so
  // it has to be turned away by name.
  EXPECT_FALSE(found("NUL.DAT"));
  EXPECT_FALSE(found("COM1.DAT"));
  EXPECT_FALSE(found("CON"));
  EXPECT_FALSE(found(""));
}

TEST_F(WindowsFiles, WildcardsMatchNothing) {
  // The file matches both patterns below; a lookup through a directory search would find it.
  make_file("PROG.DAT");
  EXPECT_FALSE(found("*.DAT"));
  EXPECT_FALSE(found("PRO?.DAT"));
}

TEST_F(WindowsFiles, LoneDotNamesTheFileWithoutExtension) {
  make_file("PROG");
  // The dot stands for an empty extension, so the name leads to PROG and no .DAT is added.
  EXPECT_TRUE(found("PROG."));
  EXPECT_FALSE(found("PROG.DAT"));
}

TEST_F(WindowsFiles, NamesWithDriveFoldersAndSlashes) {
  fs::create_directories("WORK");
  make_file("WORK\\PROG.DAT", "12345");
  EXPECT_TRUE(found(wide_to_utf8((root_ / "WORK" / "PROG.DAT").wstring())));
  EXPECT_TRUE(found(".\\WORK\\..\\WORK\\PROG.DAT"));
  const auto file = files_.open_file("WORK\\PROG.DAT");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->length(), 5U);
  std::uint8_t buffer[16];
  // The buffer is larger than the file: the first read returns the 5 bytes there are, the next one
  // 0 for the end.
  EXPECT_EQ(file->read(buffer, sizeof buffer), 5U);
  EXPECT_EQ(file->read(buffer, sizeof buffer), 0U);
}

TEST_F(WindowsFiles, NonAsciiNamesReachTheSystemAsTheyWereTyped) {
  ::CloseHandle(::CreateFileW(L"Pr\u00FCfung.DAT", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  // The file was made through the wide interface, and here its name comes as UTF-8, where ü is the
  // two bytes C3 BC. It is found only if the name is converted to UTF-16 and not read in the
  // system's code page.
  EXPECT_TRUE(
      found("Pr\xC3\xBC"
            "fung.DAT"));
}

TEST_F(WindowsFiles, AFileThatCannotBeOpenedIsAHostFailureNamingIt) {
  // Held by another program that shares it with nobody.
  const HANDLE held = ::CreateFileW(L"HELD.DAT", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  // Without the held file the test would say nothing about sharing.
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  try {
    files_.open_file("HELD.DAT");
    // Not FAIL, which would return from the test at once, leave the handle open and so keep the
    // folder from being removed.
    ADD_FAILURE() << "a file held without sharing opened";
  } catch (const HostFailure& failure) {
    const std::string text = failure.what();
    // rfind from position 0 matches only at the start, so this checks a prefix; the next line
    // wants a reason behind it.
    EXPECT_EQ(text.rfind("HELD.DAT: ", 0), 0U) << text;
    EXPECT_GT(text.size(), std::string("HELD.DAT: ").size()) << text;
  }
  ::CloseHandle(held);
}

// A drive that exists besides `current`, or 0 when there is none.
char other_drive(char current) {
  const DWORD drives = ::GetLogicalDrives();
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    // Bit 0 stands for A, bit 2 for C. The search starts at C to pass over the traditional floppy
    // letters. The comparison needs a capital letter in current.
    if ((drives & (1U << static_cast<unsigned>(letter - 'A'))) != 0 && letter != current) {
      return letter;
    }
  }
  return 0;
}

TEST_F(WindowsFiles, EachDriveHasItsCurrentFolder) {
  // The current drive: the process's current folder.
  const std::wstring folder = root_.wstring();
  ASSERT_GE(folder.size(), 3U);
  // Clearing bit 0x20 makes an ASCII letter a capital: c (0x63) becomes C (0x43).
  const auto drive = static_cast<char>(folder[0] & ~0x20);
  // Drops drive, colon and backslash: C:\Temp\x becomes Temp\x. The result expected from
  // current_directory_of_drive has no leading backslash either.
  const std::string below_root = wide_to_utf8(folder.substr(3));
  EXPECT_EQ(files_.current_directory_of_drive(drive), below_root);
  EXPECT_EQ(files_.current_directory_of_drive(static_cast<char>(drive | 0x20)), below_root);
  // Once another drive is the current one, the first keeps the folder the
  // system holds for it ("=C:" in the environment), its root without one.
  const char other = other_drive(drive);
  if (other == 0) {
    // The skip also returns from the test, so the rest can rely on a second drive.
    GTEST_SKIP() << "no drive besides " << drive << ":";
  }
  const std::wstring other_root = {static_cast<wchar_t>(other), L':', L'\\'};
  ASSERT_NE(::SetCurrentDirectoryW(other_root.c_str()), 0);
  const std::wstring variable = {L'=', static_cast<wchar_t>(drive), L':'};
  ::SetEnvironmentVariableW(variable.c_str(), nullptr);
  // With the variable removed nothing is known of a folder on this drive, and the empty string
  // stands for its root.
  EXPECT_EQ(files_.current_directory_of_drive(drive), "");
  ::SetEnvironmentVariableW(variable.c_str(), (folder + L"\\").c_str());
  // The variable was set with a backslash at its end, which must not show up in the result.
  EXPECT_EQ(files_.current_directory_of_drive(drive), below_root);
  EXPECT_EQ(files_.current_directory_of_drive(other), "");
  ::SetEnvironmentVariableW(variable.c_str(), nullptr);
}

TEST_F(WindowsFiles, ARunReadsTheFileInTheCurrentFolderOfTheDriveItNames) {
  // One byte value, 255, which the listing below shows as ff at address 0004.
  make_file("PROG.DAT", "CCTRL-BASIC\r\n1\r\n255 \r\n");
  const std::wstring folder = root_.wstring();
  const auto drive = static_cast<char>(folder[0] & ~0x20);
  const char other = other_drive(drive);
  if (other == 0) {
    GTEST_SKIP() << "no drive besides " << drive << ":";
  }
  const std::wstring other_root = {static_cast<wchar_t>(other), L':', L'\\'};
  // With another drive current, the file can be found only through the folder remembered for its
  // own drive.
  ASSERT_NE(::SetCurrentDirectoryW(other_root.c_str()), 0);
  const std::wstring variable = {L'=', static_cast<wchar_t>(drive), L':'};
  ::SetEnvironmentVariableW(variable.c_str(), folder.c_str());
  testing::FakeHost fake;
  // The real file system under test, with fakes for everything else, so screen and listing can be
  // read back.
  Host host{fake.screen,   fake.listing, files_,        fake.ports,
            fake.keyboard, fake.clock,   NameStyle::dos};
  // A small drive letter and a bare name, such as c:prog, with neither folder nor extension.
  const std::string argument = std::string{static_cast<char>(drive | 0x20), ':'} + "prog";
  EXPECT_EQ(run_meldor(argument, host), 0);
  // The name on the screen is completed: capital drive letter, the drive's folder, prog as typed
  // and .DAT added.
  const std::string full_name =
      std::string{drive, ':', '\\'} + wide_to_utf8(folder.substr(3)) + "\\prog.DAT";
  EXPECT_NE(fake.screen.text().find("Eingabedatei: \"" + full_name + "\"\n"), std::string::npos)
      << fake.screen.text();
  EXPECT_EQ(fake.listing.text(), "0004: ff          END\r\n\r\n");
  ::SetEnvironmentVariableW(variable.c_str(), nullptr);
}

TEST_F(WindowsFiles, ADriveThatDoesNotExistIsAHostFailure) {
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    // Looks for a letter that is not in use; those that exist on this machine are passed over.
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
    // One missing drive is enough. The skip below is reached only when the loop found none.
    return;
  }
  GTEST_SKIP() << "every drive from Q: to Y: exists";
}

}  // namespace
}  // namespace meldor
