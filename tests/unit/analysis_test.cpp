// The analysis of a program image: what runs, what is a table, what is
// never reached, the names, who leads where, and who reads and writes what.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/listings.hpp"
#include "analysis/notation.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

using testing::hex_bytes;
using testing::prefixed;

// The address is narrowed to 16 bits and comes out as bare lower-case digits, such as "000a", the
// form that the expected texts below use.
std::string hex4(Position address) {
  std::string text;
  append_address(text, static_cast<std::uint16_t>(address));
  return text;
}

// The lines as "address kind size", with "cut" and "folded" where they
// apply, one after another.
std::string lines_of(const Analysis& analysis) {
  std::string text;
  for (const Line& line : analysis.lines) {
    text += text.empty() ? "" : ", ";
    text += hex4(line.start);
    // Whatever is neither code nor table counts as unreached, so a further kind of line would show
    // up under that word.
    text += line.kind == LineKind::code    ? " code "
            : line.kind == LineKind::table ? " table "
                                           : " unreached ";
    text += std::to_string(line.size());
    text += line.cut_off ? " cut" : "";
    text += line.folded ? " folded" : "";
    // Only tables of bytes get a mark. A table of words and a table of addresses look the same
    // here, so a test that cares about the difference has to check the line's `table` itself.
    text += line.kind == LineKind::table && line.table == TableKind::bytes ? " bytes" : "";
  }
  return text;
}

// The names stand in the order the analysis keeps them, without their addresses; a generated name
// such as TAB_0008 carries its address in its text.
std::string names_of(const Analysis& analysis) {
  std::string text;
  for (const Name& name : analysis.names) {
    text += text.empty() ? "" : " ";
    text += name.text;
  }
  return text;
}

// Every line with the lines that lead to it: "0008<0004".
std::string sources_of(const Analysis& analysis) {
  std::string text;
  for (const Line& line : analysis.lines) {
    // All lines share one flat list of sources. Each line owns the `source_count` entries from
    // `first_source` on, so a line that nothing leads to adds nothing to the text.
    for (std::uint32_t i = 0; i < line.source_count; ++i) {
      text += text.empty() ? "" : " ";
      text += hex4(line.start) + "<" + hex4(analysis.sources[line.first_source + i]);
    }
  }
  return text;
}

TEST(Analysis, TracesCodeAndTellsTablesAndUnreachedBytes) {
  // Each case is a whole small program. Where several rules meet, the bytes are chosen so that
  // breaking one rule changes at least one of the three expected texts.
  const struct {
    const char* what;
    // The program without its prefix. prefixed() puts the first of these bytes at 0004, so a
    // target written as 00 08 means the fifth byte of the string.
    const char* bytes;
    const char* lines;
    const char* names;
    // A source is credited to the line that holds the target, even if the target is not its start:
    // GOTO 0005 at 0007 gives "0004<0007" when a three-byte PUSH stands at 0004. Jumps in
    // unreached lines give no source, though they may still give a name, as L0006 shows.
    const char* sources;
  } cases[] = {
      {"code runs to END, the rest is unreached", "14 00 05 ff 00 06",
       "0004 code 3, 0007 code 1, 0008 unreached 1, 0009 unreached 1", "", ""},
      {"a GOTO leaves the bytes it jumps over", "03 00 08 7f ff",
       "0004 code 3, 0007 unreached 1, 0008 code 1", "L0008", "0008<0004"},
      {"a subroutine comes back to the line after its GOSUB", "05 00 08 ff 06",
       "0004 code 3, 0007 code 1, 0008 code 1", "SUB_0008", "0008<0004"},
      {"table bytes that spell a GOTO are no jump", "1b 00 08 ff 03 00 04 00",
       "0004 code 3, 0007 code 1, 0008 table 4", "TAB_0008", "0008<0004"},
      {"a table of words holds whole words; a byte left over is unreached",
       "1b 00 08 ff 00 01 00 02 ff", "0004 code 3, 0007 code 1, 0008 table 4, 000c unreached 1",
       "TAB_0008", "0008<0004"},
      {"LOOKTABBYTE reads a table of bytes", "58 00 08 ff 01 02 03",
       "0004 code 3, 0007 code 1, 0008 table 3 bytes", "TAB_0008", "0008<0004"},
      {"a table ends where code starts", "1b 00 0a 03 00 0c 00 01 ff",
       "0004 code 3, 0007 code 3, 000a table 2, 000c code 1", "TAB_000a L000c",
       "000a<0004 000c<0007"},
      {"a table ends where the next one starts", "1b 00 0b 1b 00 0d ff 00 01 00 02",
       "0004 code 3, 0007 code 3, 000a code 1, 000b table 2, 000d table 2", "TAB_000b TAB_000d",
       "000b<0004 000d<0007"},
      {"a table of one byte holds that byte", "1b 00 08 ff 05",
       "0004 code 3, 0007 code 1, 0008 table 1 bytes", "TAB_0008", "0008<0004"},
      {"the interrupt routine that INTERRUPT names runs", "49 00 08 ff 07",
       "0004 code 3, 0007 code 1, 0008 code 1", "INT_0008", "0008<0004"},
      {"INTERRUPT OFF names no routine", "49 00 00 ff 07",
       "0004 code 3, 0007 code 1, 0008 unreached 1", "", ""},
      {"a SYS address is the machine's, not the program's", "08 00 08 ff 06",
       "0004 code 3, 0007 code 1, 0008 unreached 1", "", ""},
      {"after a value without a meaning nothing is known to run", "7f 06",
       "0004 code 1, 0005 unreached 1", "", ""},
      {"a jump into the middle of a line that runs starts no line", "14 00 03 03 00 05",
       "0004 code 3, 0007 code 3", "", "0004<0007"},
      {"an unreached jump into an unreached line starts a named line there", "ff 14 00 00 03 00 06",
       "0004 code 1, 0005 unreached 1 cut, 0006 unreached 1, 0007 unreached 1, 0008 unreached 3",
       "L0006", ""},
      {"an instruction cut off by the end of the image", "03 00", "0004 code 2 cut", "", ""},
      {"a FOR loop's steps lead back and out", "4a 00 00 0c 4c 00 00 04 ff",
       "0004 code 4, 0008 code 4, 000c code 1", "L0004 L000c", "0004<0008 000c<0004"},
      {"eight NOPs fold into one line", "00 00 00 00 00 00 00 00 ff",
       "0004 code 8 folded, 000c code 1", "", ""},
      {"seven do not", "00 00 00 00 00 00 00 ff",
       "0004 code 1, 0005 code 1, 0006 code 1, 0007 code 1, 0008 code 1, 0009 code 1, 000a code "
       "1, 000b code 1",
       "", ""},
      {"a NOP that is jumped to starts a run of its own",
       "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 03 00 0c",
       "0004 code 8 folded, 000c code 8 folded, 0014 code 3", "L000c", "000c<0014"},
      {"an interrupt routine is named as such, also when called", "49 00 0a 05 00 0a ff 06",
       "0004 code 3, 0007 code 3, 000a code 1, 000b unreached 1", "INT_000a",
       "000a<0004 000a<0007"},
      {"an empty program has no lines", "", "", "", ""},
  };
  for (const auto& c : cases) {
    const auto image = prefixed(c.bytes);
    const Analysis analysis = analyse_program(image);
    // EXPECT rather than ASSERT lets the remaining texts and cases run after a mismatch, and
    // `what` tells which case it was.
    EXPECT_EQ(lines_of(analysis), c.lines) << c.what;
    EXPECT_EQ(names_of(analysis), c.names) << c.what;
    EXPECT_EQ(sources_of(analysis), c.sources) << c.what;
  }
}

TEST(Analysis, HintsAddEntriesAndOverrideTables) {
  // An entry point that nothing names, a table the code never reads, and
  // code where a LOOKTAB would have a table.
  const auto image = prefixed("1b 00 08 ff 06 00 01 06");
  // The bytes lie as LOOKTAB 0008 at 0004, END at 0007, 06 at 0008, 00 at 0009 and the word 01 06
  // at 000a.
  Hints hints;
  // Without this override the LOOKTAB would make 0008 a table; with it, the 06 there is traced as
  // a RETURN, which ends the path and leaves 0009 unreached.
  hints.overrides.push_back({0x0008, Override::code});
  // No instruction names 000a, so the override alone turns its two bytes into a table.
  hints.overrides.push_back({0x000a, Override::word_table});
  EXPECT_EQ(lines_of(analyse_program(image, hints)),
            "0004 code 3, 0007 code 1, 0008 code 1, 0009 unreached 1, 000a table 2");
  // END at 0004 stops the trace, so the RETURN at 0006 runs only because it is given as an entry.
  // The bytes on both sides of it stay unreached.
  Hints entry;
  entry.entries.push_back(0x0006);
  EXPECT_EQ(lines_of(analyse_program(prefixed("ff 00 06 00"), entry)),
            "0004 code 1, 0005 unreached 1, 0006 code 1, 0007 unreached 1");
}

TEST(Analysis, ATableOfAddressesLeadsToItsEntries) {
  // END, a table of the user's whose words are two program addresses, one
  // inside an instruction and a 0, then the code they lead to.
  const auto image = prefixed("ff 00 0d 00 0f 00 0e 00 00 16 00 06");
  Hints hints;
  // The override gives a start but no length. The table ends at 000d, where the code begins that
  // its own first entry leads to, which makes it 8 bytes or four entries.
  hints.overrides.push_back({0x0005, Override::address_table});
  const Analysis analysis = analyse_program(image, hints);
  EXPECT_EQ(lines_of(analysis), "0004 code 1, 0005 table 8, 000d code 2, 000f code 1");
  // Lines are in address order, so index 1 is the table behind the END. lines_of shows no
  // difference between words and addresses, hence the separate check.
  EXPECT_EQ(analysis.lines[1].table, TableKind::addresses);
  // Two of the four entries give names: 000e lies inside the PUSH at 000d, and 0 is outside the
  // program's lines. The table has no name either, as no instruction reads it.
  EXPECT_EQ(names_of(analysis), "L000d L000f");
  // The addresses where a line starts are written as its name; the others
  // stay numbers.
  const std::string listing = annotated_listing(image, analysis, Annotations{Names(analysis), {}});
  // The third entry, 000e, is written in decimal as 14. The byte column has room for four bytes;
  // of a longer line it shows three and "..".
  EXPECT_NE(listing.find("0005: 00 0d 00 .. TABLE L000d,L000f,14,0\r\n"), std::string::npos)
      << listing;
  // The JSON form keeps every entry a number, also those that the text listing writes as names:
  // 000d is 13 and 000f is 15.
  EXPECT_NE(json_listing(image, analysis, Annotations{Names(analysis), {}})
                .find("\"table\":\"addresses\",\"values\":[13,15,14,0]"),
            std::string::npos);
}

TEST(Analysis, ReadsAndWritesOfCellsPortsAndSystemVariables) {
  // PUSH BYTE[1], POP BYTE[2], ADD BYTE[3],STACK, PUSH WORDPORT[1], DBNZ,
  // POP TIMER, TOG BITPORT[9].
  const auto image = prefixed("16 00 19 01 44 02 0c 4e 00 04 1d 07 50 08 ff");
  // The trace runs straight through to the END at 0012. DBNZ at 000b can also lead back to 0004,
  // which adds no further references, since each line is listed once.
  const Analysis analysis = analyse_program(image);
  std::string text;
  for (const Reference& reference : analysis.references) {
    text += text.empty() ? "" : " ";
    // Operand bytes count from 0 and the cell texts from 1, so 16 00 reads BYTE[1] and 50 08
    // toggles BITPORT[9].
    text += cell_text(reference.cell) + (reference.access == Access::read ? " r " : " w ") +
            hex4(reference.line);
  }
  // References are grouped by cell, not by address: BITPORT[9] at 0010 comes before WORDPORT[1] at
  // 000a. Within a cell the read precedes the write. ADD, TOG and DBNZ change what they read, so
  // each gives both; DBNZ does so on DBNZCTR, which its bytes do not mention.
  EXPECT_EQ(text,
            "BYTE[1] r 0004 BYTE[2] w 0006 BYTE[3] r 0008 BYTE[3] w 0008 BITPORT[9] r 0010 "
            "BITPORT[9] w 0010 WORDPORT[1] r 000a TIMER w 000e DBNZCTR r 000b DBNZCTR w 000b");
}

// The annotated text of the one instruction in `hex`.
std::string notation_of(std::string_view hex, const Names& names) {
  // There is no prefix here, so the instruction is decoded at position 0. Its targets are absolute
  // addresses and do not depend on where it stands.
  const auto image = hex_bytes(hex);
  std::string text;
  append_notation(text, decode_instruction(image, 0), names);
  return text;
}

TEST(Notation, TellsApartEncodingsThatTheListingShowsAlike) {
  // What matters is that different bytes give different texts, so that the notation can be turned
  // back into the same bytes: 14 00 01, 55 01 and 27 all push 1, yet must read differently. In
  // texts, a double quote is written as 34, because it would otherwise end the quoted part. Words
  // are signed, so 80 00 is -32768.
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"14 00 05", "PUSH 5"},
      {"55 05", "PUSH.B 5"},
      {"27", "PUSH.1"},
      {"14 00 01", "PUSH 1"},
      {"09 00", "SLOWMODE OFF"},
      {"09 ff", "SLOWMODE ON"},
      {"09 05", "SLOWMODE 5"},
      {"24 01", "HANDSHAKE 1"},
      {"1f 41 22 42 00", "PRINT \"A\",34,\"B\",0"},
      {"1f 22 00", "PRINT 34,0"},
      {"1f 00", "PRINT 0"},
      {"1f 0d 41 0a 00", "PRINT 13,\"A\",10,0"},
      {"59 07 41 00", "LCDPRINT \"A\",0"},
      {"49 00 00", "INTERRUPT OFF"},
      {"46 09", "UNKNOWN TOKEN 70 9"},
      {"7f", "UNKNOWN TOKEN 127"},
      {"14 80 00", "PUSH -32768"},
  };
  // With no names given, operands appear in their numeric or built-in form.
  const Names names;
  for (const auto& c : cases) {
    EXPECT_EQ(notation_of(c.bytes, names), c.text) << c.bytes;
  }
}

TEST(Notation, NamesStandForAddressesAndCells) {
  // The names are entered by hand, with no image or analysis behind them, so the test covers the
  // notation alone.
  Names names;
  names.name_line(0x0010, "Ziel");
  // Cells are named by their number in the encoding, counted from 0: this is the cell that would
  // otherwise read BYTE[1].
  names.name_cell({Space::byte_memory, 0}, "Zaehler");
  // Number 7 is the variable that reads TIMER without a name.
  names.name_cell({Space::system_variable, 7}, "Uhr");
  names.name_cell({Space::bit_port, 8}, "Taste");
  // The unnamed neighbours matter as much as the named cells: 0011 and BYTE[2] must keep their
  // plain form, and WORD[1] must not take the name of BYTE[1] merely because both have number 0.
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"03 00 10", "GOTO Ziel"},
      {"05 00 10", "GOSUB Ziel"},
      {"04 00 10", "IF NOT STACK THEN Ziel"},
      {"1b 00 10", "LOOKTAB Ziel"},
      {"58 00 10", "LOOKTABBYTE Ziel"},
      {"49 00 10", "INTERRUPT Ziel"},
      {"4e 00 10", "DBNZ Ziel"},
      {"4a 00 00 10", "FORNEXT1 IF Zaehler=STACK THEN Ziel"},
      {"4c 00 00 10", "FORNEXT2 ADD Zaehler,STACK : GOTO Ziel"},
      {"08 00 10", "SYS &h0010"},  // the machine's address, never a line's
      {"03 00 11", "GOTO 0011"},
      {"16 00", "PUSH Zaehler"},
      {"19 00", "POP Zaehler"},
      {"44 00", "ADD Zaehler,STACK"},
      {"16 01", "PUSH BYTE[2]"},
      {"17 00", "PUSH WORD[1]"},  // another space, the same number
      {"1c 07", "PUSH Uhr"},
      {"1d 07", "POP Uhr"},
      {"0a 08", "PUSH Taste"},
      {"50 08", "TOG Taste"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(notation_of(c.bytes, names), c.text) << c.bytes;
  }
}

TEST(Notation, SaysWhereItsOperandsStand) {
  Names names;
  names.name_line(0x0010, "Ziel");
  names.name_cell({Space::byte_memory, 0}, "Zaehler");
  const struct {
    const char* bytes;
    // Each span is "start+length" in the text, counted from 0, then the cell or address it stands
    // for. In the first case "FORNEXT1 IF " takes 12 characters and "Zaehler" 7; "=STACK THEN "
    // takes 12 more, so "Ziel" starts at 31.
    const char* spans;
  } cases[] = {
      {"4a 00 00 10", "12+7 BYTE[1], 31+4 0010"},  // FORNEXT1 IF Zaehler=STACK THEN Ziel
      {"4a 01 00 11", "12+7 BYTE[2], 31+4 0011"},  // FORNEXT1 IF BYTE[2]=STACK THEN 0011
      {"1c 07", "5+5 TIMER"},
      {"08 00 10", ""},  // SYS names the machine's address
      {"14 00 10", ""},
  };
  for (const auto& c : cases) {
    const auto image = hex_bytes(c.bytes);
    std::string text;
    std::vector<OperandSpan> spans;
    // The spans are an optional last argument, which notation_of leaves out.
    append_notation(text, decode_instruction(image, 0), names, &spans);
    std::string found;
    for (const OperandSpan& span : spans) {
      found += found.empty() ? "" : ", ";
      found += std::to_string(span.start) + "+" + std::to_string(span.length) + " " +
               (span.names_cell ? cell_text(span.cell) : hex4(span.address));
    }
    EXPECT_EQ(found, c.spans) << c.bytes << ": " << text;
  }
}

TEST(AnnotatedListing, LabelsTablesUnreachedLinesAndCrossReference) {
  // A LOOKTAB of a table whose bytes spell GOTO 0004, a GOSUB, an unreached
  // END, and a GOTO cut off by the end of the image.
  const auto image = prefixed("1b 00 0d 05 00 11 16 00 ff 03 00 04 00 19 01 06 ff 03");
  // The table at 000d ends at 0011, where the called subroutine starts. Its words 03 00 and 04 00
  // are therefore 768 and 1024, and the GOTO they spell appears neither as code nor as a source.
  const Analysis analysis = analyse_program(image);
  // The remark is tied to the address 0007 and must appear behind the GOSUB there.
  const Annotations annotations{Names(analysis), {{0x0007, "Ausgang", ""}}};
  // The listing is compared as a whole, so column widths, blank lines and line ends count too. For
  // the instruction cut off at 0015, the absent operand bytes are shown as zero, which gives GOTO
  // 0000.
  EXPECT_EQ(annotated_listing(image, analysis, annotations),
            "0004: 1b 00 0d    LOOKTAB TAB_000d\r\n"
            "0007: 05 00 11    GOSUB SUB_0011 ; Ausgang\r\n"
            "000a: 16 00       PUSH BYTE[1]\r\n"
            "000c: ff          END\r\n"
            "\r\n"
            "TAB_000d:\r\n"
            "000d: 03 00 04 00 TABLE 768,1024\r\n"
            "SUB_0011:\r\n"
            "0011: 19 01       POP BYTE[2]\r\n"
            "0013: 06          RETURN\r\n"
            "\r\n"
            "0014: ff          END ; unreached\r\n"
            "\r\n"
            "0015: 03          BYTES 3 ; unreached; cut off: GOTO 0000\r\n"
            "\r\n"
            "; Cross-reference\r\n"
            "; Subroutines\r\n"
            ";   SUB_0011            called at 0007\r\n"
            "; Tables\r\n"
            ";   TAB_000d            words, read at 0004\r\n"
            "; Memory cells\r\n"
            ";   BYTE[1]             read at 000a\r\n"
            ";   BYTE[2]             written at 0011\r\n");
}

TEST(AnnotatedListing, TablesThatReadAsTextShowIt) {
  // A LOOKTAB of a table of words: "Hi!" and a zero; with a value beyond a
  // byte behind them, no text.
  const auto image = prefixed("1b 00 08 ff 00 48 00 69 00 21 00 00 01 00");
  const Analysis analysis = analyse_program(image);
  const std::string listing = annotated_listing(image, analysis, Annotations{Names(analysis), {}});
  // The last word, 01 00, is 256 and fits no character. The expected text has its line end
  // directly behind that value, so a text remark there would make the search fail.
  EXPECT_NE(listing.find("TABLE 72,105,33,0,256\r\n"), std::string::npos) << listing;
  // The same table without its last word: 72, 105 and 33 spell "Hi!", and the closing zero is
  // written behind the quotes as a number, as in a PRINT.
  const auto text = prefixed("1b 00 08 ff 00 48 00 69 00 21 00 00");
  const Analysis text_analysis = analyse_program(text);
  EXPECT_NE(annotated_listing(text, text_analysis, Annotations{Names(text_analysis), {}})
                .find("TABLE 72,105,33,0 ; text: \"Hi!\",0\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace meldor
