// The DOS-style name search on a real POSIX file system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "hosts/posix/files.hpp"
#include "tests/support/processes.hpp"

namespace meldor {
namespace {

namespace fs = std::filesystem;

class PosixFiles : public ::testing::Test {
 protected:
  // Every test runs inside a folder of its own, which is also the current one, so the relative
  // names in the tests refer to files made there.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("meldor-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was broken off may have left a folder of this name, and its files would change
    // what the search finds.
    fs::remove_all(root_);
    fs::create_directories(root_);
    // The old folder has to be noted before the change, since TearDown returns to it.
    old_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    // Leaving comes before removing: otherwise the process would stand in a deleted folder, and
    // the next SetUp could not ask for its current path.
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  static void make_file(const fs::path& path, const std::string& bytes = "x") {
    // A bare name such as "PROG.DAT" has an empty parent path. The "." stands in for it, so that
    // create_directories is given a folder that exists.
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::optional<std::string> find(const std::string& name) {
    return find_regular_file(name);
  }
  fs::path root_;
  fs::path old_;
};

TEST_F(PosixFiles, ExactMatchWinsOverOtherCases) {
  // The two names differ only in case, so the temporary folder must lie on a file system that
  // tells them apart.
  make_file("Prog.DAT");
  make_file("PROG.DAT");
  EXPECT_EQ(find("PROG.DAT"), "PROG.DAT");
  EXPECT_EQ(find("Prog.DAT"), "Prog.DAT");
}

TEST_F(PosixFiles, CaseOfAsciiLettersIsIgnoredFirstInByteOrderWins) {
  make_file("pROG.DAT");
  make_file("Prog.dat");
  // Neither file matches exactly. 'P' (0x50) comes before 'p' (0x70), so Prog.dat wins whatever
  // order the folder lists them in.
  EXPECT_EQ(find("prog.DAT"), "Prog.dat");
  make_file("Work/Sub/code.txt");
  EXPECT_EQ(find("WORK/sub/CODE.TXT"), "Work/Sub/code.txt");
  // Each part of the path is matched by itself and comes back as it is spelled on the disk, while
  // "." and ".." stay in place and the path is not shortened.
  EXPECT_EQ(find("./work/../WORK/SUB/Code.Txt"), "./Work/../Work/Sub/code.txt");
  EXPECT_EQ(find((root_ / "WORK/SUB/CODE.TXT").string()), (root_ / "Work/Sub/code.txt").string());
}

TEST_F(PosixFiles, OnlyRegularFilesAndLinksToThemMatch) {
  fs::create_directories("DIR.DAT");
  // Even an exact match is no result when it is a folder.
  EXPECT_EQ(find("DIR.DAT"), std::nullopt);
  EXPECT_EQ(find("dir.dat"), std::nullopt);
  make_file("real.dat");
  fs::create_symlink("real.dat", "LINK.DAT");
  fs::create_directory_symlink("DIR.DAT", "DIRLINK.DAT");
  // A link is judged by its target, but the result is the link's own name, not real.dat.
  EXPECT_EQ(find("link.dat"), "LINK.DAT");
  EXPECT_EQ(find("DIRLINK.DAT"), std::nullopt);
  make_file(".DAT");
  EXPECT_EQ(find(".DAT"), ".DAT");
  make_file("file");
  // A path that leads through a regular file or a missing folder is a plain miss, not an error.
  EXPECT_EQ(find("file/x.dat"), std::nullopt);
  EXPECT_EQ(find("missing/x.dat"), std::nullopt);
  EXPECT_EQ(find(""), std::nullopt);
  EXPECT_EQ(find("/"), std::nullopt);
}

// A FIFO (or a folder) beside a file of the same name in another case is no
// candidate: the file is found, though the FIFO comes first in byte order.
TEST_F(PosixFiles, FifoOrFolderBesideAFileInAnotherCaseIsPassedOver) {
  // Without the FIFO the search would succeed for the wrong reason, so a failure to create it ends
  // the test here.
  ASSERT_TRUE(testing::make_fifo("PROG.DAT"));
  make_file("prog.dat");
  EXPECT_EQ(find("Prog.DAT"), "prog.dat");
  fs::create_directories("WORK/CODE.TXT");
  make_file("WORK/code.txt");
  EXPECT_EQ(find("work/Code.Txt"), "WORK/code.txt");
  ASSERT_TRUE(testing::make_fifo("ONLY.DAT"));
  EXPECT_EQ(find("only.dat"), std::nullopt);
}

// What a name stands for that is no file, found as a file would be.
TEST_F(PosixFiles, NamesOfFoldersDevicesAndFifos) {
  fs::create_directories("Work/Sub");
  ASSERT_TRUE(testing::make_fifo("Work/PIPE"));
  make_file("Work/PROG.DAT");
  PosixFileSystem files;
  const struct {
    std::string name;
    NonFile kind;
  } cases[] = {
      {"Work", NonFile::folder},           {"work/sub", NonFile::folder},
      {"WORK/pipe", NonFile::fifo},        {"/dev/null", NonFile::device},
      {"Work/PROG.DAT", NonFile::nothing}, {"Work/NOSUCH", NonFile::nothing},
      {"nosuch/Sub", NonFile::nothing},    {"", NonFile::nothing},
  };
  // A regular file and a missing name both give `nothing`, so this answer alone does not tell
  // whether a file exists.
  for (const auto& c : cases) {
    EXPECT_EQ(files.non_file(c.name), c.kind) << c.name;
  }
}

TEST_F(PosixFiles, WildcardsAreOrdinaryCharacters) {
  make_file("PROG.DAT");
  EXPECT_EQ(find("P*.DAT"), std::nullopt);
  EXPECT_EQ(find("PROG.?AT"), std::nullopt);
  // On POSIX a star may be part of a file name, and then it matches only itself.
  make_file("A*B.DAT");
  EXPECT_EQ(find("a*b.dat"), "A*B.DAT");
}

TEST_F(PosixFiles, LoneDotNamesTheFileWithoutExtension) {
  make_file("PROG");
  // The name without its final dot is a second choice: once a file really called "PROG." exists,
  // it wins over PROG.
  EXPECT_EQ(find("PROG."), "PROG");
  EXPECT_EQ(find("prog."), "PROG");
  make_file("PROG.");
  EXPECT_EQ(find("PROG."), "PROG.");
  EXPECT_EQ(find("OTHER."), std::nullopt);
}

TEST_F(PosixFiles, OpenedFileGivesItsLengthAndBytes) {
  PosixFileSystem files;
  make_file("four", "1234");
  const auto file = files.open_file("FOUR");
  // The following lines use the pointer, so the test must stop here if it is null.
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->length(), 4U);
  std::uint8_t bytes[8] = {};
  // The buffer holds eight bytes but the file only four, and the read reports the number it really
  // delivered.
  EXPECT_EQ(file->read(bytes, sizeof bytes), 4U);
  EXPECT_EQ(files.open_file("nothing-here"), nullptr);
}

// What is opened is checked, not what the search saw: a file swapped for
// something else between the search and the open (by the hook, so without
// any race) counts as absent, and a FIFO cannot hold the program up.
TEST_F(PosixFiles, FileSwappedAfterTheSearchIsCheckedWhenOpened) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> swap;
  } cases[] = {
      {"fifo",
       [](const std::string& path) {
         fs::remove(path);
         testing::make_fifo(path);
       }},
      {"directory",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_directory(path);
       }},
      {"nothing", [](const std::string& path) { fs::remove(path); }},
      {"link to a fifo",
       [](const std::string& path) {
         testing::make_fifo("pipe");
         fs::remove(path);
         fs::create_symlink("pipe", path);
       }},
  };
  for (const auto& c : cases) {
    // The pass before may have left a FIFO, a folder or a link under this name. remove_all clears
    // each of them and accepts a missing path too.
    fs::remove_all("PROG.DAT");
    fs::remove_all("pipe");
    make_file("PROG.DAT");
    PosixFileSystem files;
    // The hook runs between the search and the open. It works on the name it is given, while the
    // cases clear and recreate PROG.DAT, the spelling on the disk, though "prog.dat" is asked for.
    files.after_search = c.swap;
    EXPECT_EQ(files.open_file("prog.dat"), nullptr) << c.what;
  }
}

TEST_F(PosixFiles, OpenReportsTheSystemsError) {
  make_file("PROG.DAT");
  PosixFileSystem files;
  // A link that points to itself cannot be resolved, so the open fails with ELOOP. Unlike a file
  // that has vanished, this is reported as a HostFailure with the name and the system's own text.
  files.after_search = [](const std::string& path) {
    fs::remove(path);
    fs::create_symlink(path, path);
  };
  try {
    files.open_file("PROG.DAT");
    // Reached when open_file returns at all: a null result would be wrong here as well.
    FAIL() << "no failure";
  } catch (const HostFailure& failure) {
    EXPECT_STREQ(failure.what(), "PROG.DAT: Too many levels of symbolic links");
  }
}

}  // namespace
}  // namespace meldor
