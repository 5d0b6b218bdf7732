// The assembler: every instruction form back into its bytes, the notation
// written by hand, names that follow their lines through edits, every error,
// and the files a program is written into.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/info_file.hpp"
#include "analysis/listings.hpp"
#include "analysis/notation.hpp"
#include "assembler/assemble.hpp"
#include "assembler/program_files.hpp"
#include "decoder/decode_instruction.hpp"
#include "decoder/instruction_table.hpp"
#include "platform/program_size.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

using assembly::assemble;
using testing::hex_bytes;
using testing::prefixed;

std::string hex_of(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    std::array<char, 2> digits{};
    put_hex_byte(digits.data(), byte);
    text += text.empty() ? "" : " ";
    text.append(digits.data(), 2);
  }
  return text;
}

// The errors of an assembly as "LINE: message; ...".
std::string errors_of(const assembly::Assembly& made) {
  std::string text;
  for (const assembly::Error& error : made.errors) {
    text += text.empty() ? "" : "; ";
    text += std::to_string(error.line) + ": " + assembly::error_text(error);
  }
  return text;
}

// The notation of the one instruction that `bytes` hold.
std::string notation_of(const std::vector<std::uint8_t>& bytes) {
  const std::vector<std::uint8_t> image = prefixed(bytes);
  std::string text;
  append_notation(text, decode_instruction(image, 4), Names());
  return text;
}

// --- Every form of the instruction table -------------------------------------------

// The values each operand field takes: its edges and a few between.
const std::vector<std::vector<std::uint8_t>>& field_values(Field field) {
  static const std::vector<std::vector<std::uint8_t>> bytes = {{0},   {1},   {24},  {25},
                                                               {127}, {128}, {254}, {255}};
  static const std::vector<std::vector<std::uint8_t>> words = {
      {0x00, 0x00}, {0x00, 0x01}, {0x00, 0x04}, {0x00, 0xff},
      {0x7f, 0xff}, {0x80, 0x00}, {0xfe, 0xff}, {0xff, 0xff}};
  // Texts before their zero byte: empty, the double quote, code bytes, the
  // blank, the remark's semicolon, DEL and the bytes of code page 437.
  static const std::vector<std::vector<std::uint8_t>> texts = {
      {},         {'A'},
      {'"'},      {'A', '"', 'B'},
      {1},        {31},
      {' '},      {' ', ' '},
      {';'},      {'A', 13, 10},
      {127},      {128, 0x84, 0xe1, 255},
      {'"', '"'}, {'a', ';', '"', ' ', 'b'}};
  static const std::vector<std::vector<std::uint8_t>> none = {{}};
  switch (field) {
    case Field::byte: return bytes;
    case Field::word: return words;
    case Field::text: return texts;
    case Field::none:
    case Field::sub_code: break;
  }
  return none;
}

// Every instruction the table decodes, at the edges of its operands: each
// token, each sub-code of the tokens that have them (with and without a
// meaning), every operand field at its edges and texts of every kind. Made
// from the rows, so that a row added or changed is tested as it is.
std::vector<std::vector<std::uint8_t>> every_instruction_form() {
  std::vector<std::vector<std::uint8_t>> made;
  const auto add = [&made](std::vector<std::uint8_t> start, const Layout& layout) {
    for (const auto& first : field_values(layout[0])) {
      for (const auto& second : field_values(layout[1])) {
        std::vector<std::uint8_t> bytes = start;
        bytes.insert(bytes.end(), first.begin(), first.end());
        if (layout[0] == Field::text) {
          bytes.push_back(0);
        }
        bytes.insert(bytes.end(), second.begin(), second.end());
        if (layout[1] == Field::text) {
          bytes.push_back(0);
        }
        made.push_back(bytes);
      }
    }
  };
  for (const TokenRow& row : instruction_rows::token_rows) {
    if (!row.assigned) {
      made.push_back({row.token});
    } else if (row.sub_codes.empty()) {
      add({row.token}, row.layout);
    } else {
      for (unsigned sub_code = 0; sub_code < 256; ++sub_code) {
        const bool known = sub_code < row.sub_codes.size() && row.sub_codes[sub_code].assigned;
        add({row.token, static_cast<std::uint8_t>(sub_code)},
            known ? row.sub_codes[sub_code].layout : Layout{});
      }
    }
  }
  return made;
}

TEST(Assembler, EveryInstructionFormComesBackAsItsBytes) {
  std::size_t forms = 0;
  for (const std::vector<std::uint8_t>& bytes : every_instruction_form()) {
    const std::string text = notation_of(bytes);
    const assembly::Assembly made = assemble(text);
    EXPECT_EQ(errors_of(made), "") << text;
    EXPECT_EQ(hex_of(made.program), hex_of(bytes)) << text;
    ++forms;
  }
  EXPECT_GT(forms, 1000U);  // the table made them all
}

TEST(Assembler, EncodingsThatThePlainListingShowsAlikeHaveTextsOfTheirOwn) {
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"14 00 05", "PUSH 5"},
      {"55 05", "PUSH.B 5"},
      {"14 00 01", "PUSH 1"},
      {"55 01", "PUSH.B 1"},
      {"27", "PUSH.1"},
      {"09 ff", "SLOWMODE ON"},
      {"09 01", "SLOWMODE 1"},
      {"09 00", "SLOWMODE OFF"},
      {"24 80", "HANDSHAKE 128"},
      {"1f 41 22 42 00", "PRINT \"A\",34,\"B\",0"},
      {"49 00 00", "INTERRUPT OFF"},
      {"46 00", "UNKNOWN TOKEN 70 0"},
      {"59 08", "UNKNOWN TOKEN 89 8"},
      {"56", "UNKNOWN TOKEN 86"},
      {"fe", "UNKNOWN TOKEN 254"},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = hex_bytes(c.bytes);
    EXPECT_EQ(notation_of(bytes), c.text);
    EXPECT_EQ(hex_of(assemble(c.text).program), hex_of(bytes)) << c.text;
  }
}

// --- The notation written by hand ------------------------------------------------------

TEST(Assembler, TakesTheNotationWrittenByHand) {
  const assembly::Assembly made = assemble(
      "; Blinken, von Hand geschrieben\n"
      "Zaehler = BYTE[1]\n"
      "Led = bitport[1]\n"
      "\n"
      "Start:  PUSH.B 0\n"
      "        POP Zaehler\n"
      "Schleife:\n"
      "\tTOG Led\n"
      "  PUSH.B   5 ; eine halbe Sekunde\n"
      "  PAUSE\n"
      "  ADD BYTE[1], STACK\n"
      "  PRINT \"Zeit; \",13,10\n"
      "  IF NOT STACK THEN Start\n"
      "  GOTO 000a\n"
      "Werte:\n"
      "  TABLE Start, -1,Werte\n"
      "  NOP * 3\n"
      "  BYTES 3, 0\n");
  EXPECT_EQ(errors_of(made), "");
  EXPECT_EQ(hex_of(made.program),
            "55 00 19 00 50 00 55 05 02 44 00 1f 5a 65 69 74 3b 20 0d 0a 00 04 00 04 03 00 0a "
            "00 04 ff ff 00 1f 00 00 00 03 00");
}

TEST(Assembler, ReadsTheColumnsOfTheListingPastWhateverTheySay) {
  // The columns of a line that was changed, and of one moved from
  // elsewhere, say what was there before; the text alone counts.
  const assembly::Assembly made = assemble(
      "0004: 55 05       PUSH.B 7\r\n"
      "0123: 1f 41 42 .. PRINT \"A\",0\r\n"
      "0006: 06 RETURN\r\n"
      "0007:END\r\n");
  EXPECT_EQ(errors_of(made), "");
  EXPECT_EQ(hex_of(made.program), "55 07 1f 41 00 06 ff");
  ASSERT_EQ(made.placements.size(), 4U);
  EXPECT_EQ(made.placements[1].line, 2U);
  EXPECT_EQ(made.placements[1].address, 6U);
  EXPECT_EQ(made.placements[1].size, 3U);
}

// --- Edits: names follow their lines -----------------------------------------------------

// A program that leads from line to line in every way there is: an
// interrupt routine, a call, jumps and branches, both FOR loops, DBNZ,
// LOOKTAB and LOOKTABBYTE, a table of addresses, and texts to edit.
constexpr std::string_view leading_program =
    "INTERRUPT Tick\n"
    "GOSUB Routine\n"
    "PUSH.B 0\n"
    "POP BYTE[1]\n"
    "Oben:\n"
    "PRINT \"Zeit\",0\n"
    "PUSH BYTE[1]\n"
    "LOOKTAB Worte\n"
    "LOOKTABBYTE Bytes\n"
    "FORNEXT1 IF BYTE[1]=STACK THEN Unten\n"
    "FORNEXT2 ADD BYTE[1],STACK : GOTO Oben\n"
    "Unten:\n"
    "FORNEXT3 IF WORD[1]=STACK THEN Weiter\n"
    "FORNEXT4 ADD WORD[1],STACK : GOTO Unten\n"
    "Weiter:\n"
    "DBNZ Weiter\n"
    "IF NOT STACK THEN Oben\n"
    "PUSH 0\n"
    "LOOKTAB Ziele\n"
    "END\n"
    "Routine:\n"
    "PRINT \"R\",0\n"
    "RETURN\n"
    "Tick:\n"
    "RETURN INTERRUPT\n"
    "Erstes:\n"
    "GOTO Oben\n"
    "Zweites:\n"
    "RETURN\n"
    "Worte:\n"
    "TABLE 1,2\n"
    "Bytes:\n"
    "TABLEBYTE 3,4\n"
    "Ziele:\n"
    "TABLE Erstes,Zweites,0\n";

struct ListedLine {
  std::string text;
  std::optional<std::size_t> was;  // the line it was before the edit
};

std::vector<ListedLine> lines_of_text(std::string_view text) {
  std::vector<ListedLine> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines.push_back({std::string(text.substr(0, end)), lines.size()});
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

std::string text_of_lines(const std::vector<ListedLine>& lines) {
  std::string text;
  for (const ListedLine& line : lines) {
    text += line.text + "\n";
  }
  return text;
}

// The annotated listing of the program, as lines, with the table of
// addresses given as such.
std::vector<ListedLine> annotated_lines(const std::vector<std::uint8_t>& program,
                                        std::size_t table_address) {
  const std::vector<std::uint8_t> image = prefixed(program);
  std::string address;
  append_address(address, static_cast<std::uint16_t>(table_address));
  InfoFile info = parse_info_file("table " + address + " addresses");
  const Analysis analysis = analyse_program(image, info.hints);
  const Annotations annotations = annotations_of(analysis, info);
  std::string listing = annotated_listing(image, analysis, annotations);
  listing.erase(std::remove(listing.begin(), listing.end(), '\r'), listing.end());
  return lines_of_text(listing);
}

// Where each line of the listing went: its line number to its address.
std::map<std::size_t, std::size_t> addresses_of_lines(const assembly::Assembly& made) {
  std::map<std::size_t, std::size_t> addresses;
  for (const assembly::Placement& placement : made.placements) {
    addresses[placement.line - 1] = placement.address;
  }
  return addresses;
}

// Every line that leads to a line (jump, branch, call, loop, interrupt,
// table read) leads after the edit to the line it led to before; so does
// every entry of the table of addresses.
void expect_every_lead_follows(const std::vector<ListedLine>& before,
                               const std::vector<ListedLine>& after, std::size_t table_line) {
  const assembly::Assembly old_made = assemble(text_of_lines(before));
  const assembly::Assembly new_made = assemble(text_of_lines(after));
  ASSERT_EQ(errors_of(old_made), "");
  ASSERT_EQ(errors_of(new_made), "");
  const auto old_at = addresses_of_lines(old_made);
  const auto new_at = addresses_of_lines(new_made);
  std::map<std::size_t, std::size_t> line_at_old_address;
  for (const auto& [line, address] : old_at) {
    line_at_old_address[address] = line;
  }
  const std::vector<std::uint8_t> old_image = prefixed(old_made.program);
  const std::vector<std::uint8_t> new_image = prefixed(new_made.program);
  std::size_t leads = 0;
  // The old line that the target `address` names, and the address of that
  // line now.
  const auto followed = [&](std::size_t address) -> std::optional<std::size_t> {
    const auto target_line = line_at_old_address.find(address);
    if (target_line == line_at_old_address.end()) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (after[i].was == target_line->second) {
        return new_at.at(i);
      }
    }
    return std::nullopt;
  };
  for (std::size_t i = 0; i < after.size(); ++i) {
    const bool table = after[i].text.size() > 18 && after[i].text.substr(18).starts_with("TABLE");
    if (!after[i].was || old_at.count(*after[i].was) == 0 || new_at.count(i) == 0 ||
        (table && *after[i].was != table_line)) {
      continue;
    }
    const std::size_t old_address = old_at.at(*after[i].was);
    const std::size_t new_address = new_at.at(i);
    if (*after[i].was == table_line) {
      for (std::size_t entry = 0; entry < 2; ++entry) {
        const std::size_t at_old = old_address + 2 * entry;
        const std::size_t target = std::size_t{old_image[at_old]} << 8U | old_image[at_old + 1];
        const std::size_t at_new = new_address + 2 * entry;
        EXPECT_EQ(std::optional<std::size_t>(std::size_t{new_image[at_new]} << 8U |
                                             new_image[at_new + 1]),
                  followed(target))
            << "the table's entry " << entry;
        ++leads;
      }
      continue;
    }
    const Instruction old_instruction = decode_instruction(old_image, old_address);
    if (!has_program_target(old_instruction)) {
      continue;
    }
    const Instruction new_instruction = decode_instruction(new_image, new_address);
    EXPECT_EQ(std::optional<std::size_t>(new_instruction.address()),
              followed(old_instruction.address()))
        << after[i].text;
    ++leads;
  }
  EXPECT_EQ(leads, 14U);
}

TEST(Assembler, EveryLeadFollowsItsLineThroughEdits) {
  const assembly::Assembly program = assemble(leading_program);
  ASSERT_EQ(errors_of(program), "");
  const std::size_t table_address = program.placements.back().address;
  const std::vector<ListedLine> listing = annotated_lines(program.program, table_address);
  const auto line_with = [&listing](std::string_view text) {
    const auto found = std::find_if(listing.begin(), listing.end(), [&](const ListedLine& line) {
      return line.text.find(text) != std::string::npos;
    });
    EXPECT_NE(found, listing.end()) << text;
    return static_cast<std::size_t>(found - listing.begin());
  };
  const std::size_t table_line = line_with("TABLE L");

  std::vector<ListedLine> inserted = listing;
  inserted.insert(inserted.begin(), {"PUSH.1", std::nullopt});
  inserted.insert(inserted.begin() + 1, {"REMOVETOS", std::nullopt});
  expect_every_lead_follows(listing, inserted, table_line);

  std::vector<ListedLine> removed = listing;
  removed.erase(removed.begin() + static_cast<std::ptrdiff_t>(line_with("PUSH.B 0")));
  expect_every_lead_follows(listing, removed, table_line);

  std::vector<ListedLine> longer = listing;
  std::string& print = longer[line_with("\"Zeit\"")].text;
  print.replace(print.find("\"Zeit\""), 6, "\"Die Zeit ist um\",13,10");
  expect_every_lead_follows(listing, longer, table_line);
  // The text is 13 bytes longer, and so is the program.
  EXPECT_EQ(assemble(text_of_lines(longer)).program.size(), program.program.size() + 13);
}

// --- Errors ------------------------------------------------------------------------------

TEST(Assembler, ReportsEveryErrorWithItsLine) {
  const struct {
    const char* text;
    const char* errors;
  } cases[] = {
      {"FOO 1", "1: unbekannter Befehl FOO"},
      {"push 1", "1: unbekannter Befehl push"},
      {"PUSH BYTE[257]", "1: BYTE[257] gibt es nicht"},
      {"POP WORD[0]", "1: WORD[0] gibt es nicht"},
      {"PUSH 40000", "1: 40000 liegt nicht zwischen -32768 und 32767"},
      {"PUSH -32769", "1: -32769 liegt nicht zwischen -32768 und 32767"},
      {"PUSH.B 256", "1: 256 liegt nicht zwischen 0 und 255"},
      {"SLOWMODE 300", "1: 300 liegt nicht zwischen 0 und 255"},
      {"TABLE 1,40000", "1: 40000 liegt nicht zwischen -32768 und 32767"},
      {"TABLEBYTE 256", "1: 256 liegt nicht zwischen 0 und 255"},
      {"BYTES -1", "1: Zahl erwartet statt -1"},
      {"NOP * 0", "1: 0 liegt nicht zwischen 1 und 32767"},
      {"UNKNOWN TOKEN 20", "1: 20 hat die Bedeutung PUSH"},
      {"UNKNOWN TOKEN 70 1", "1: 1 hat die Bedeutung OPEN# FOR READ"},
      {"PUSH BOO", "1: unbekannter Name BOO"},
      {"GOTO Nirgends", "1: unbekannter Name Nirgends"},
      {"GOTO 16", "1: Adresse erwartet statt 16"},
      {"SYS &hStart\nStart:\nEND", "1: Adresse erwartet statt Start"},
      {"X = BYTE[1]\nGOTO X", "2: X ist eine Zelle, keine Marke"},
      {"X:\nPUSH X", "2: X ist eine Marke, keine Zelle"},
      {"X = WORD[1]\nTOG X", "2: X steht fuer WORD[1], das passt hier nicht"},
      {"X:\nEND\nX:", "3: X ist schon in Zeile 1 vergeben"},
      {"X = BYTE[1]\nX = BYTE[2]", "2: X ist schon in Zeile 1 vergeben"},
      {"X = BYTE[1]\nX:", "2: X ist schon in Zeile 1 vergeben"},
      {"ON:", "1: ON ist kein Name"},
      {"L0016 = BYTE[300]\nPUSH L0016", "1: BYTE[300] gibt es nicht"},
      {"Z = Zaehler", "1: Zelle erwartet statt Zaehler"},
      {"PRINT \"offen", "1: Anfuehrungszeichen fehlt am Ende des Texts"},
      {"PRINT \"A\",0,\"B\",0", "1: 0 beendet einen Text und steht nur an seinem Ende"},
      {"PRINT 300", "1: 300 liegt nicht zwischen 0 und 255"},
      {"PRINT", "1: PRINT ist unvollstaendig"},
      {"PRINT Hallo", "1: Text erwartet statt Hallo"},
      {"FORNEXT1 IF BYTE[1]=STACK THEN", "1: FORNEXT1 IF BYTE[1]=STACK THEN ist unvollstaendig"},
      {"END 5", "1: zu viel: 5"},
      {"PUSH 5 ; a remark\nPUSH 5 6", "2: zu viel: 6"},
      {"0004: 14 00 05", "1: Befehl fehlt"},
      {"FOO\nBAR\n\nGOTO X",
       "1: unbekannter Befehl FOO; 2: unbekannter Befehl BAR; "
       "4: unbekannter Name X"},
      // The names of a wrong definition are not reported again where they
      // stand.
      {"A = B\nPUSH A\nTOG A", "1: Zelle erwartet statt B"},
  };
  for (const auto& c : cases) {
    const assembly::Assembly made = assemble(c.text);
    EXPECT_EQ(errors_of(made), c.errors) << c.text;
    EXPECT_TRUE(made.program.empty()) << c.text;
  }
}

TEST(Assembler, ATextOrAProgramBeyondWhatAProgramHoldsIsAnError) {
  // A PRINT text as long as a program can hold, and one byte longer.
  const std::string longest(longest_program - 2, 'x');
  EXPECT_EQ(errors_of(assemble("PRINT \"" + longest + "\",0")), "");
  EXPECT_EQ(errors_of(assemble("PRINT \"" + longest + "x\",0")),
            "1: Text zu lang: 32766 Byte, hoechstens 32765");
  EXPECT_EQ(errors_of(assemble("LCDPRINT \"" + longest + "\",0")),
            "1: Text zu lang: 32765 Byte, hoechstens 32764");
  // A program of 32767 bytes, and one of 32768 that passes them at line 3.
  EXPECT_EQ(assemble("NOP * 32766\nEND").program.size(), longest_program);
  EXPECT_EQ(errors_of(assemble("NOP * 32766\nEND\nEND\nEND")),
            "3: Programm zu lang: mehr als 32767 Byte");
  std::string table = "TABLE 0";
  for (int i = 0; i < 17000; ++i) {
    table += ",1";
  }
  EXPECT_EQ(errors_of(assemble(table)), "1: Programm zu lang: mehr als 32767 Byte");
}

// --- The files of a program --------------------------------------------------------------

TEST(ProgramFiles, WritesEachFormatAsItsReadersTakeIt) {
  using assembly::ProgramFormat;
  const std::vector<std::uint8_t> three = {1, 200, 255};
  const std::vector<std::uint8_t> thirty_two(32, 7);
  const std::vector<std::uint8_t> thirty_three(33, 7);
  const std::string line_of_32 = [] {
    std::string line;
    for (int i = 0; i < 32; ++i) line += "7 ";
    return line;
  }();
  const struct {
    const std::vector<std::uint8_t>& program;
    ProgramFormat format;
    std::string file;
  } cases[] = {
      {three, ProgramFormat::bin, std::string("\0\0\0\0\x01\xc8\xff", 7)},
      {{}, ProgramFormat::bin, std::string(4, '\0')},
      {three, ProgramFormat::code_txt, "1 200 255 \r\n"},
      {three, ProgramFormat::dat, "CCTRL-BASIC\r\n3\r\n1 200 255 \r\n0\r\n"},
      // A last line of 32 values is followed by an empty line.
      {thirty_two, ProgramFormat::dat, "CCTRL-BASIC\r\n32\r\n" + line_of_32 + "\r\n\r\n0\r\n"},
      {thirty_three, ProgramFormat::dat, "CCTRL-BASIC\r\n33\r\n" + line_of_32 + "\r\n7 \r\n0\r\n"},
      // An empty program has no line that could be read as a value.
      {{}, ProgramFormat::dat, "CCTRL-BASIC\r\n0\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(assembly::program_file(c.program, c.format), c.file);
  }
}

TEST(ProgramFiles, TheNameChoosesTheFormat) {
  using assembly::ProgramFormat;
  const struct {
    const char* name;
    ProgramFormat format;
    const char* dat_name;
  } cases[] = {
      {"PROG.BIN", ProgramFormat::bin, "PROG.DAT"},
      {"prog.bin", ProgramFormat::bin, "prog.DAT"},
      {"out/code.txt", ProgramFormat::code_txt, "out/code.DAT"},
      {"C:\\WORK\\CODE.TXT", ProgramFormat::code_txt, "C:\\WORK\\CODE.DAT"},
      {"MYCODE.TXT", ProgramFormat::dat, "MYCODE.DAT"},
      {"PROG.ANN", ProgramFormat::dat, "PROG.DAT"},
      {"PROG", ProgramFormat::dat, "PROG.DAT"},
      {"dir.x/PROG", ProgramFormat::dat, "dir.x/PROG.DAT"},
      {".BIN", ProgramFormat::dat, ".BIN.DAT"},
      {"a.b.BIN", ProgramFormat::bin, "a.b.DAT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(assembly::format_of_file_name(c.name), c.format) << c.name;
    EXPECT_EQ(assembly::dat_file_name(c.name), c.dat_name) << c.name;
  }
}

}  // namespace
}  // namespace meldor
