// Instruction table, tokens 40 to 89 and 255, with the sub-code tables of
// tokens 70, 79 and 89. Placeholders: see instruction_table.hpp.
// Values 86, 87 and 90 to 254 have no entry.
#pragma once

#include <array>

#include "decoder/instruction_table.hpp"

namespace meldor {

namespace token_sub_codes {

// Token 70 (0x46): files.
inline constexpr std::array<SubCodeRow, 6> file_rows = {{
    {1, "OPEN# FOR READ"},
    {2, "OPEN# FOR WRITE"},
    {3, "OPEN# FOR APPEND"},
    {4, "CLOSE#"},
    {5, "PRINT#"},
    {6, "INPUT#"},
}};
inline constexpr SubCodeTable file = {"UNKNOWN TOKEN 70", file_rows};

// Token 79 (0x4F): memory.
inline constexpr std::array<SubCodeRow, 4> memory_rows = {{
    {1, "PEEK"},
    {2, "POKE"},
    {3, "PEEKW"},
    {4, "POKEW"},
}};
inline constexpr SubCodeTable memory = {"UNKNOWN TOKEN 79", memory_rows};

// Token 89 (0x59): LCD.
inline constexpr std::array<SubCodeRow, 7> lcd_rows = {{
    {1, "LCDINIT"},
    {2, "LCDCLS"},
    {3, "LCDLOCATE"},
    {4, "LCDCMD"},
    {5, "LCDPUT"},
    {6, "LCDPRINT STACK"},
    {7, "LCDPRINT %t"},
}};
inline constexpr SubCodeTable lcd = {"UNKNOWN TOKEN 89", lcd_rows};

}  // namespace token_sub_codes

inline constexpr std::array<TokenRow, 49> token_rows_40_to_255 = {{
    {0x28, "NOT"},
    {0x29, "AND"},
    {0x2A, "NAND"},
    {0x2B, "OR"},
    {0x2C, "NOR"},
    {0x2D, "XOR"},
    {0x2E, "SHL"},
    {0x2F, "SHR"},
    {0x30, "RANDOMIZE"},
    {0x31, "RAND"},
    {0x32, "NEG"},
    {0x33, "ADD"},
    {0x34, "SUB"},
    {0x35, "MUL"},
    {0x36, "DIV"},
    {0x37, "MOD"},
    {0x38, "ABS"},
    {0x39, "SQR"},
    {0x3A, "MAX"},
    {0x3B, "MIN"},
    {0x3C, "TEST ABOVE (>)"},
    {0x3D, "TEST ABOVE OR EQUAL (>=)"},
    {0x3E, "TEST BELOW (<)"},
    {0x3F, "TEST BELOW OR EQUAL (<=)"},
    {0x40, "TEST EQUAL (=)"},
    {0x41, "TEST NOT EQUAL (<>)"},
    {0x42, "SGN"},
    {0x43, "REMOVETOS"},
    {0x44, "ADD BYTE[%i],STACK"},
    {0x45, "ADD WORD[%i],STACK"},
    {0x46, "%s", &token_sub_codes::file},
    {0x47, "EOF"},
    {0x48, "BAUD %n"},
    {0x49, "INTERRUPT %A"},
    {0x4A, "FORNEXT1 IF BYTE[%i]=STACK THEN %a"},
    {0x4B, "FORNEXT3 IF WORD[%i]=STACK THEN %a"},
    {0x4C, "FORNEXT2 ADD BYTE[%i],STACK : GOTO %a"},
    {0x4D, "FORNEXT4 ADD WORD[%i],STACK : GOTO %a"},
    {0x4E, "DBNZ %a"},
    {0x4F, "%s", &token_sub_codes::memory},
    {0x50, "TOG BITPORT[%i]"},
    {0x51, "PULSE BITPORT[%i]"},
    {0x52, "DEACT BITPORT[%i]"},
    {0x53, "DEACT BYTEPORT[%i]"},
    {0x54, "DEACT WORDPORT[1]"},
    {0x55, "PUSH %n"},
    {0x58, "LOOKTABBYTE %a"},
    {0x59, "%s", &token_sub_codes::lcd},
    {0xFF, "END"},
}};

}  // namespace meldor
