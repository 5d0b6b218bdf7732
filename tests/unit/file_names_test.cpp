// The argument text and the file name made of it, in both name styles.
#include <gtest/gtest.h>

#include "driver/file_names.hpp"

namespace meldor {
namespace {

// command_line_tail puts one blank between the arguments, and argument_text then trims the joined
// text. A tail of nothing but blanks and empty arguments therefore ends as the empty text, just
// like an empty tail.
TEST(ArgumentText, TailJoinedAndTrimmedOfBlanksOnly) {
  EXPECT_EQ(argument_text(command_line_tail({})), "");
  EXPECT_EQ(argument_text(command_line_tail({"  ", ""})), "");
  EXPECT_EQ(argument_text(command_line_tail({" 3 "})), "3");
  EXPECT_EQ(argument_text(command_line_tail({"MY", "PROG"})), "MY PROG");
  // The space at the end goes, but the tab stays, since it does not count as a blank.
  EXPECT_EQ(argument_text(command_line_tail({"\tPROG "})), "\tPROG");
}

// One input with what each style makes of it. The three parts are those before completion, so the
// extension is empty where the input has none; the full names carry the .DAT that completion adds.
struct SplitCase {
  const char* text;
  const char* dos[3];    // directory, name, extension
  const char* dos_full;  // with drive A's current directory TOOLS
  const char* posix[3];
  const char* posix_full;
};

// The extension starts at the last dot behind the last separator: A.B.C gives A.B and .C, while
// OLD.DIR\PROG has none and gets .DAT. A lone dot counts as an extension, so PROG. stays as it is.
// Both slashes separate in either style and come out as the style's own. A: is a directory only in
// the dos style; posix leaves it in the name.
const SplitCase split_cases[] = {
    {"PROG", {"", "PROG", ""}, "PROG.DAT", {"", "PROG", ""}, "PROG.DAT"},
    {"PROG.DAT", {"", "PROG", ".DAT"}, "PROG.DAT", {"", "PROG", ".DAT"}, "PROG.DAT"},
    {"A.B.C", {"", "A.B", ".C"}, "A.B.C", {"", "A.B", ".C"}, "A.B.C"},
    {"PROG.", {"", "PROG", "."}, "PROG.", {"", "PROG", "."}, "PROG."},
    {"C:/WORK/PROG.DAT",
     {"C:\\WORK\\", "PROG", ".DAT"},
     "C:\\WORK\\PROG.DAT",
     {"C:/WORK/", "PROG", ".DAT"},
     "C:/WORK/PROG.DAT"},
    {"A:PROG", {"A:", "PROG", ""}, "A:\\TOOLS\\PROG.DAT", {"", "A:PROG", ""}, "A:PROG.DAT"},
    {"a:prog", {"a:", "prog", ""}, "A:\\TOOLS\\prog.DAT", {"", "a:prog", ""}, "a:prog.DAT"},
    {"..\\PROG", {"..\\", "PROG", ""}, "..\\PROG.DAT", {"../", "PROG", ""}, "../PROG.DAT"},
    {"OLD.DIR\\PROG",
     {"OLD.DIR\\", "PROG", ""},
     "OLD.DIR\\PROG.DAT",
     {"OLD.DIR/", "PROG", ""},
     "OLD.DIR/PROG.DAT"},
    {"C:\\WORK\\", {"C:\\WORK\\", "", ""}, "C:\\WORK\\.DAT", {"C:/WORK/", "", ""}, "C:/WORK/.DAT"},
    {"/h", {"\\", "h", ""}, "\\h.DAT", {"/", "h", ""}, "/h.DAT"},
    {"\" \"..\\WORK\\PROG\" \"",
     {"..\\WORK\\", "PROG", ""},
     "..\\WORK\\PROG.DAT",
     {"../WORK/", "PROG", ""},
     "../WORK/PROG.DAT"},
    {"\" \"", {"", "", ""}, ".DAT", {"", "", ""}, ".DAT"},
    {"03", {"", "03", ""}, "03.DAT", {"", "03", ""}, "03.DAT"},
    {"3.0", {"", "3", ".0"}, "3.0", {"", "3", ".0"}, "3.0"},
    {"code.txt", {"", "code", ".txt"}, "code.txt", {"", "code", ".txt"}, "code.txt"},
};

TEST(SplitFileName, BothStylesOverTheSameTable) {
  // Answers with a drive's current directory, without drive or outer backslashes: A:PROG becomes
  // A:\TOOLS\PROG.DAT. The check wants the capital letter for a:prog too, and fails if a path on
  // C: asks.
  const auto drive_directory = [](char drive) {
    EXPECT_EQ(drive, 'A');
    return std::string("TOOLS");
  };
  for (const SplitCase& c : split_cases) {
    const FileNameParts dos = split_file_name(c.text, NameStyle::dos);
    EXPECT_EQ(dos.directory, c.dos[0]) << c.text;
    EXPECT_EQ(dos.name, c.dos[1]) << c.text;
    EXPECT_EQ(dos.extension, c.dos[2]) << c.text;
    EXPECT_EQ(complete_file_name(dos, NameStyle::dos, drive_directory), c.dos_full) << c.text;

    const FileNameParts posix = split_file_name(c.text, NameStyle::posix);
    EXPECT_EQ(posix.directory, c.posix[0]) << c.text;
    EXPECT_EQ(posix.name, c.posix[1]) << c.text;
    EXPECT_EQ(posix.extension, c.posix[2]) << c.text;
    EXPECT_EQ(complete_file_name(posix, NameStyle::posix, drive_directory), c.posix_full) << c.text;
  }
}

TEST(SplitFileName, DriveRootHasNothingBehindTheBackslash) {
  const FileNameParts parts = split_file_name("A:PROG.DAT", NameStyle::dos);
  // The empty answer is the drive's root, and only one backslash may then follow the colon.
  EXPECT_EQ(complete_file_name(parts, NameStyle::dos, [](char) { return std::string(); }),
            "A:\\PROG.DAT");
}

}  // namespace
}  // namespace meldor
