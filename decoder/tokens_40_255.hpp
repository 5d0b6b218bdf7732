// Instruction table, tokens 40 to 89 and 255: token value, text template,
// operand layout (see instruction_table.hpp), and the value in hex beside
// it; then the sub-code tables of tokens 70, 79 and 89. Values 86, 87 and
// 90 to 254 have no row.
#pragma once

#include <array>

#include "decoder/instruction_table.hpp"

namespace meldor::instruction_rows {

using enum Field;

// clang-format off
inline constexpr std::array<TokenRow, 49> tokens_40_to_255 = {{
    { 40, "NOT",                                   {}},            // 0x28
    { 41, "AND",                                   {}},            // 0x29
    { 42, "NAND",                                  {}},            // 0x2A
    { 43, "OR",                                    {}},            // 0x2B
    { 44, "NOR",                                   {}},            // 0x2C
    { 45, "XOR",                                   {}},            // 0x2D
    { 46, "SHL",                                   {}},            // 0x2E
    { 47, "SHR",                                   {}},            // 0x2F
    { 48, "RANDOMIZE",                             {}},            // 0x30
    { 49, "RAND",                                  {}},            // 0x31
    { 50, "NEG",                                   {}},            // 0x32
    { 51, "ADD",                                   {}},            // 0x33
    { 52, "SUB",                                   {}},            // 0x34
    { 53, "MUL",                                   {}},            // 0x35
    { 54, "DIV",                                   {}},            // 0x36
    { 55, "MOD",                                   {}},            // 0x37
    { 56, "ABS",                                   {}},            // 0x38
    { 57, "SQR",                                   {}},            // 0x39
    { 58, "MAX",                                   {}},            // 0x3A
    { 59, "MIN",                                   {}},            // 0x3B
    { 60, "TEST ABOVE (>)",                        {}},            // 0x3C
    { 61, "TEST ABOVE OR EQUAL (>=)",              {}},            // 0x3D
    { 62, "TEST BELOW (<)",                        {}},            // 0x3E
    { 63, "TEST BELOW OR EQUAL (<=)",              {}},            // 0x3F
    { 64, "TEST EQUAL (=)",                        {}},            // 0x40
    { 65, "TEST NOT EQUAL (<>)",                   {}},            // 0x41
    { 66, "SGN",                                   {}},            // 0x42
    { 67, "REMOVETOS",                             {}},            // 0x43
    { 68, "ADD BYTE[%i],STACK",                    {byte}},        // 0x44
    { 69, "ADD WORD[%i],STACK",                    {byte}},        // 0x45
    { 70, "UNKNOWN TOKEN 70 %n",                   {sub_code}},    // 0x46
    { 71, "EOF",                                   {}},            // 0x47
    { 72, "BAUD %n",                               {byte}},        // 0x48
    { 73, "INTERRUPT %A",                          {word}},        // 0x49
    { 74, "FORNEXT1 IF BYTE[%i]=STACK THEN %a",    {byte, word}},  // 0x4A
    { 75, "FORNEXT3 IF WORD[%i]=STACK THEN %a",    {byte, word}},  // 0x4B
    { 76, "FORNEXT2 ADD BYTE[%i],STACK : GOTO %a", {byte, word}},  // 0x4C
    { 77, "FORNEXT4 ADD WORD[%i],STACK : GOTO %a", {byte, word}},  // 0x4D
    { 78, "DBNZ %a",                               {word}},        // 0x4E
    { 79, "UNKNOWN TOKEN 79 %n",                   {sub_code}},    // 0x4F
    { 80, "TOG BITPORT[%i]",                       {byte}},        // 0x50
    { 81, "PULSE BITPORT[%i]",                     {byte}},        // 0x51
    { 82, "DEACT BITPORT[%i]",                     {byte}},        // 0x52
    { 83, "DEACT BYTEPORT[%i]",                    {byte}},        // 0x53
    { 84, "DEACT WORDPORT[1]",                     {}},            // 0x54
    { 85, "PUSH %n",                               {byte}},        // 0x55
    { 88, "LOOKTABBYTE %a",                        {word}},        // 0x58
    { 89, "UNKNOWN TOKEN 89 %n",                   {sub_code}},    // 0x59
    {255, "END",                                   {}},            // 0xFF
}};
// clang-format on

// The rows of each token count its sub-codes from 1. The text of the token's
// own row above stands for a sub-code without a row: it shows the sub-code.
// clang-format off
inline constexpr std::array<SubCodeRow, 17> sub_codes = {{
    // token 70 (0x46): files
    {70, 1, "OPEN# FOR READ",   {}},
    {70, 2, "OPEN# FOR WRITE",  {}},
    {70, 3, "OPEN# FOR APPEND", {}},
    {70, 4, "CLOSE#",           {}},
    {70, 5, "PRINT#",           {}},
    {70, 6, "INPUT#",           {}},
    // token 79 (0x4F): memory
    {79, 1, "PEEK",             {}},
    {79, 2, "POKE",             {}},
    {79, 3, "PEEKW",            {}},
    {79, 4, "POKEW",            {}},
    // token 89 (0x59): LCD
    {89, 1, "LCDINIT",          {}},
    {89, 2, "LCDCLS",           {}},
    {89, 3, "LCDLOCATE",        {}},
    {89, 4, "LCDCMD",           {}},
    {89, 5, "LCDPUT",           {}},
    {89, 6, "LCDPRINT STACK",   {}},
    {89, 7, "LCDPRINT %t",      {text}},
}};
// clang-format on

}  // namespace meldor::instruction_rows
