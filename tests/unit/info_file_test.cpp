// The info file: its entries, and every problem it can have, with its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/info_file.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

using testing::prefixed;

// The problems as "line:fault detail/other/other_line".
std::string problems_of(const InfoFile& info) {
  // Indexed by the number of the fault, so the order here must be that of the enumerators. A fault
  // added to the enumeration needs its name at the same place.
  static const char* const names[] = {
      "not_utf8",           "unknown_entry",   "address_expected",    "address_or_cell_expected",
      "name_expected",      "not_a_name",      "table_kind_expected", "too_many_words",
      "no_such_cell",       "outside_program", "name_taken",          "named_twice",
      "inside_instruction", "too_long"};
  std::string text;
  for (const InfoProblem& problem : info.problems) {
    text += text.empty() ? "" : "; ";
    text += std::to_string(problem.line) + ":" + names[static_cast<int>(problem.fault)];
    // Without a detail and another place the text ends at the fault, as in "1:name_expected".
    // Otherwise all three fields appear, even empty ones: "1:unknown_entry nam//0" has no other
    // place, and its other line is 0.
    if (!problem.detail.empty() || !problem.other.empty()) {
      text += " " + problem.detail + "/" + problem.other + "/" + std::to_string(problem.other_line);
    }
  }
  return text;
}

TEST(InfoFile, ReadsEveryKindOfEntry) {
  const InfoFile info = parse_info_file(
      "\xEF\xBB\xBF# Die Uhr\r\n"
      "name 004d Schleifenende\r\n"
      "\r\n"
      "name BYTE[1] Z\xC3\xA4hler\n"
      "name timer Uhr\n"
      "  name   BITPORT[9]\tTaste  \n"
      "comment 16 L\xC3\xA4uft die Uhr?  \n"
      "entry 1FDE\n"
      "table 02bc words\n"
      "table 02c0 bytes\n"
      "code 02bc\n"
      "table 02c4 addresses\n");
  EXPECT_EQ(problems_of(info), "");
  ASSERT_EQ(info.address_names.size(), 1U);
  EXPECT_EQ(info.address_names[0].address, 0x004dU);
  EXPECT_EQ(info.address_names[0].name, "Schleifenende");
  EXPECT_EQ(info.address_names[0].line, 2U);
  ASSERT_EQ(info.cell_names.size(), 3U);
  EXPECT_EQ(cell_text(info.cell_names[0].cell), "BYTE[1]");
  EXPECT_EQ(info.cell_names[0].name, "Z\x84hler");  // code page 437
  // Cell names are read in either case; cell_text writes them in capitals.
  EXPECT_EQ(cell_text(info.cell_names[1].cell), "TIMER");
  EXPECT_EQ(cell_text(info.cell_names[2].cell), "BITPORT[9]");
  EXPECT_EQ(info.cell_names[2].name, "Taste");
  ASSERT_EQ(info.comments.size(), 1U);
  // Addresses are hexadecimal and need no leading zeros: 16 is 0x0016, not sixteen.
  EXPECT_EQ(info.comments[0].address, 0x0016U);
  // A comment is kept twice, without its trailing blanks: here in code page 437, where C3 A4 has
  // become 84, and in utf8 with the bytes of the file.
  EXPECT_EQ(info.comments[0].text, "L\x84uft die Uhr?");
  EXPECT_EQ(info.comments[0].utf8, "L\xC3\xA4uft die Uhr?");
  EXPECT_EQ(info.hints.entries, std::vector<Position>{0x1fde});
  ASSERT_EQ(info.hints.overrides.size(), 4U);
  EXPECT_EQ(info.hints.overrides[0].what, Override::word_table);
  EXPECT_EQ(info.hints.overrides[1].what, Override::byte_table);
  EXPECT_EQ(info.hints.overrides[2].what, Override::code);
  EXPECT_EQ(info.hints.overrides[3].what, Override::address_table);
  EXPECT_EQ(info.hint_lines, (std::vector<std::size_t>{8, 9, 10, 11, 12}));
}

TEST(InfoFile, ReportsEachProblemWithItsLine) {
  // An unknown kind of cell such as ZORK is no cell at all, while a known kind with an index out
  // of range is no_such_cell. One name for two places is name_taken; two names for one place is
  // named_twice. Addresses compare by value, so 10 and 0010 are the same place. The last row shows
  // that reading goes on after a bad line.
  const struct {
    const char* text;
    const char* problems;
  } cases[] = {
      {"nam 004d X", "1:unknown_entry nam//0"},
      {"name", "1:address_or_cell_expected"},
      {"name 004d", "1:name_expected"},
      {"name ZORK[1] X", "1:address_or_cell_expected ZORK[1]//0"},
      {"name 004d 9x", "1:not_a_name 9x//0"},
      {"name 004d ON", "1:not_a_name ON//0"},
      {"name 004d timer", "1:not_a_name timer//0"},
      {"name 004d INTERNALVAR30", "1:not_a_name INTERNALVAR30//0"},
      {"name 004d beef", "1:not_a_name beef//0"},
      {"name 004d a-b", "1:not_a_name a-b//0"},
      {"name 004d \xE2\x82\xAC", "1:not_a_name \xE2\x82\xAC//0"},  // no letter of code page 437
      {"name 004d A B", "1:too_many_words B//0"},
      {"name BYTE[257] X", "1:no_such_cell BYTE[257]//0"},
      {"name BYTE[0] X", "1:no_such_cell BYTE[0]//0"},
      {"name WORDPORT[2] X", "1:no_such_cell WORDPORT[2]//0"},
      {"comment xyz text", "1:address_expected xyz//0"},
      {"entry", "1:address_expected"},
      {"code 12345", "1:address_expected 12345//0"},
      {"entry 0010 0020", "1:too_many_words 0020//0"},
      {"table 0010 wods", "1:table_kind_expected wods//0"},
      {"table 0010", "1:table_kind_expected"},
      {"name 004d A\n\xFF", "2:not_utf8"},
      {"comment 0010 \xF9\x88\x80\x80", "1:not_utf8"},  // no lead byte of UTF-8
      {"comment 0010 \xC0\xAF", "1:not_utf8"},          // an overlong form
      {"name 0010 A\nname 0020 A", "2:name_taken A/0010/1"},
      {"name BYTE[1] A\n# remark\nname 0010 A", "3:name_taken A/BYTE[1]/1"},
      {"name 0010 A\nname 0010 B", "2:named_twice 0010/A/1"},
      {"name 0010 A\nname 10 A\nname 0010 A", ""},  // the same again is no problem
      {"name 004d X\nfoo\nname 004e", "2:unknown_entry foo//0; 3:name_expected"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(problems_of(parse_info_file(c.text)), c.problems) << c.text;
  }
  EXPECT_EQ(problems_of(parse_info_file(std::string(longest_info_file + 1, '#'))), "0:too_long");
}

TEST(InfoFile, AddressesLieInTheProgram) {
  // 0004 and 0008 are the first and last valid addresses, 0003 and 0009 their neighbours outside,
  // so a bound that is off by one shows up.
  InfoFile info = parse_info_file(
      "name 0003 Vorne\ncomment 0009 hinten\nentry 0008\ntable 0100 bytes\nname 0004 Start");
  check_addresses(info, 9);  // four zero bytes and five of the program: 0004 to 0008
  EXPECT_EQ(problems_of(info),
            "1:outside_program 0003//0; 2:outside_program 0009//0; 4:outside_program 0100//0");
  EXPECT_TRUE(has_fatal_problem(info));
}

TEST(InfoFile, NamesAndCommentsStandAtTheStartOfALine) {
  // GOTO 000a, NOPs, END at 000a.
  const auto image = prefixed("03 00 0a 00 00 00 ff");
  InfoFile info = parse_info_file(
      "name 0005 Mitten\ncomment 0005 mitten\nname 000a Ende\ncomment 0004 Sprung\n"
      "comment 0004 weit\nname 0007 L000a\nname BYTE[1] Zaehler");
  check_addresses(info, image.size());
  const Analysis analysis = analyse_program(image, info.hints);
  // This step needs the traced lines, because only they tell where instructions start. It adds its
  // problems to info, so problems_of has to come after it.
  const Annotations annotations = annotations_of(analysis, info);
  // The GOTO takes 0004 to 0006, so 0005 is inside it and 0004 is reported as the other place.
  // L000a is the label of the GOTO's target and stays taken although the user calls that line
  // Ende. The other line is 0, since no line of the info file gave that label.
  EXPECT_EQ(problems_of(info),
            "1:inside_instruction 0005/0004/0; 2:inside_instruction 0005/0004/0; "
            "6:name_taken L000a/000a/0");
  EXPECT_TRUE(has_fatal_problem(info));  // the name of another place
  EXPECT_EQ(annotations.names.of_line(0x000a), "Ende");
  EXPECT_EQ(annotations.names.of_line(0x0005), "");
  // The index in a cell counts from 0, so BYTE[1] is cell 0.
  EXPECT_EQ(annotations.names.of_cell({Space::byte_memory, 0}), "Zaehler");
  ASSERT_EQ(annotations.comments.size(), 1U);
  // Both comments for 0004 become one, in the order of the file; the one for 0005 is dropped.
  EXPECT_EQ(annotations.comments[0].text, "Sprung; weit");
}

TEST(InfoFile, ACellTakesNoNameThatALineHas) {
  // The cell and the line would have one name in the annotated listing,
  // which would then not assemble.
  const auto image = prefixed("03 00 07 ff");
  // The GOTO at 0004 jumps to 0007, which gives that line the label L0007.
  InfoFile info = parse_info_file("name BYTE[2] L0007");
  check_addresses(info, image.size());
  const Analysis analysis = analyse_program(image, info.hints);
  const Annotations annotations = annotations_of(analysis, info);
  EXPECT_EQ(problems_of(info), "1:name_taken L0007/0007/0");
  EXPECT_TRUE(has_fatal_problem(info));
  // The refused name is not kept, so the cell has none.
  EXPECT_EQ(annotations.names.of_cell({Space::byte_memory, 1}), "");
}

TEST(InfoFile, EntriesAndTablesChangeWhatTheTraceFinds) {
  // END, then a routine that nothing names, then bytes that a table of the
  // user's holds.
  const auto image = prefixed("ff 16 00 06 01 02 03");
  InfoFile info = parse_info_file("entry 0005\ntable 0008 bytes");
  check_addresses(info, image.size());
  const Analysis analysis = analyse_program(image, info.hints);
  // The lines are END at 0004, PUSH at 0005, RETURN at 0007 and the three bytes from 0008 as one
  // table. Nothing jumps to 0005, so it is code only through the entry.
  ASSERT_EQ(analysis.lines.size(), 4U);
  EXPECT_EQ(analysis.lines[1].kind, LineKind::code);
  EXPECT_EQ(analysis.lines[3].kind, LineKind::table);
  EXPECT_EQ(analysis.lines[3].table, TableKind::bytes);
}

TEST(AnnotatedListing, NamesOfTheUserStandEverywhere) {
  // INTERRUPT, GOSUB, LOOKTAB, a FOR loop and a GOTO to named places, and a
  // named cell in its forms.
  const auto image = prefixed(
      "49 00 1f 05 00 1e 1b 00 20 16 00 44 00 4a 00 00 19 4c 00 00 0d 50 08 03 00 04 06 07 00 01");
  // Each address is the start of a line: the loop runs from 000d to the FORNEXT2 at 0015, FORNEXT1
  // leaves it for 0019, and the routines at 001e and 001f stand before the table at 0020.
  InfoFile info = parse_info_file(
      "name 0004 Anfang\nname 001e Blinken\nname 001f Uhr\nname 0020 Werte\nname 0019 Fertig\n"
      "name 000d Schleife\nname BYTE[1] Zaehler\nname BITPORT[9] Lampe");
  check_addresses(info, image.size());
  const Analysis analysis = analyse_program(image, info.hints);
  const Annotations annotations = annotations_of(analysis, info);
  EXPECT_EQ(problems_of(info), "");
  const std::string listing = annotated_listing(image, analysis, annotations);
  // Each text may stand anywhere in the listing, so their order among each other is not checked.
  // ADD and FORNEXT2 both read and write their cell, which is why 000f and 0015 appear in both
  // lists of Zaehler, while PUSH at 000d and FORNEXT1 at 0011 only read it.
  for (const char* expected :
       {"Zaehler = BYTE[1]\r\nLampe = BITPORT[9]\r\n\r\nAnfang:\r\n", "INTERRUPT Uhr\r\n",
        "GOSUB Blinken\r\n", "LOOKTAB Werte\r\n", "PUSH Zaehler\r\n", "ADD Zaehler,STACK\r\n",
        "Schleife:\r\n000d: 16 00       PUSH Zaehler", "FORNEXT1 IF Zaehler=STACK THEN Fertig",
        "FORNEXT2 ADD Zaehler,STACK : GOTO Schleife", "TOG Lampe", "GOTO Anfang\r\n",
        "Blinken:\r\n", "Uhr:\r\n", "Werte:\r\n", ";   Blinken             called at 0007\r\n",
        ";   Zaehler (BYTE[1])   read at 000d, 000f, 0011, 0015; written "
        "at 000f, 0015\r\n"}) {
    EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\n" << listing;
  }
}

}  // namespace
}  // namespace meldor
