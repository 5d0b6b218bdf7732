// The instruction table of the C-Control token language. Each row gives a
// token value, the template of its mnemonic, the layout of its operands and
// what the instruction does (table_rows.hpp says how to read them), with the
// value in hex beside it. Every value from 0 to 255 has its row, in order.
// Tokens 70, 79 and 89 take a sub-code byte that picks the text from the
// token's sub-code table; the text and meaning of their own row are those of
// a sub-code without a meaning, after which nobody can tell what runs.
#pragma once

#include <array>

#include "decoder/table_rows.hpp"

namespace meldor::instruction_rows {

using enum Field;
using Space::analog_input, Space::analog_output, Space::bit_memory, Space::bit_port,
    Space::byte_memory, Space::byte_port, Space::system_variable, Space::word_memory,
    Space::word_port;
using namespace meanings;

// clang-format off

// Token 70 (0x46): files.
inline constexpr auto file_sub_codes = std::to_array<SubCodeRow>({
    {0, unassigned},
    {1, "OPEN# FOR READ"},
    {2, "OPEN# FOR WRITE"},
    {3, "OPEN# FOR APPEND"},
    {4, "CLOSE#"},
    {5, "PRINT#"},
    {6, "INPUT#"},
});

// Token 79 (0x4F): memory.
inline constexpr auto memory_sub_codes = std::to_array<SubCodeRow>({
    {0, unassigned},
    {1, "PEEK"},
    {2, "POKE"},
    {3, "PEEKW"},
    {4, "POKEW"},
});

// Token 89 (0x59): the LCD.
inline constexpr auto lcd_sub_codes = std::to_array<SubCodeRow>({
    {0, unassigned},
    {1, "LCDINIT"},
    {2, "LCDCLS"},
    {3, "LCDLOCATE"},
    {4, "LCDCMD"},
    {5, "LCDPUT"},
    {6, "LCDPRINT STACK"},
    {7, "LCDPRINT %t",     {text}},
});

// Meanings combine with |, so one row can both touch a cell and steer control. Rows 76 and 77 add
// stops to loops because their GOTO is unconditional; rows 74 and 75 jump only on a match and
// leave stops out. Cells that no operand names are fixed in the row: the word port is cell 0
// though its text prints 1, and DBNZ reads and writes system variable 13. TOG counts as an update,
// but PULSE and DEACT as plain writes. std::to_array takes its length from the rows, so a dropped
// row shortens the table and shifts every later row off its value.
inline constexpr auto token_rows = std::to_array<TokenRow>({
    {  0, "NOP",                                   {},           goes_on                                                        }, // 0x00
    {  1, "PUSH OFF",                              {},           goes_on                                                        }, // 0x01
    {  2, "PAUSE",                                 {},           goes_on                                                        }, // 0x02
    {  3, "GOTO %a",                               {word},       jumps                                                          }, // 0x03
    {  4, "IF NOT STACK THEN %a",                  {word},       branches                                                       }, // 0x04
    {  5, "GOSUB %a",                              {word},       calls                                                          }, // 0x05
    {  6, "RETURN",                                {},           ends_routine                                                   }, // 0x06
    {  7, "RETURN INTERRUPT",                      {},           ends_routine                                                   }, // 0x07
    {  8, "SYS &h%a",                              {word},       calls_machine                                                  }, // 0x08
    {  9, "SLOWMODE %o",                           {byte},       goes_on                                                        }, // 0x09
    { 10, "PUSH BITPORT[%i]",                      {byte},       reads_cell(bit_port)                                           }, // 0x0A
    { 11, "PUSH BYTEPORT[%i]",                     {byte},       reads_cell(byte_port)                                          }, // 0x0B
    { 12, "PUSH WORDPORT[1]",                      {},           uses_cell(word_port, 0, Access::read)                          }, // 0x0C
    { 13, "POP BITPORT[%i]",                       {byte},       writes_cell(bit_port)                                          }, // 0x0D
    { 14, "POP BYTEPORT[%i]",                      {byte},       writes_cell(byte_port)                                         }, // 0x0E
    { 15, "POP WORDPORT[1]",                       {},           uses_cell(word_port, 0, Access::write)                         }, // 0x0F
    { 16, "PUSH AD[%i]",                           {byte},       reads_cell(analog_input)                                       }, // 0x10
    { 17, "POP DA[%i]",                            {byte},       writes_cell(analog_output)                                     }, // 0x11
    { 18, "INLASM",                                {},           goes_on                                                        }, // 0x12
    { 19, "PUSH ON",                               {},           goes_on                                                        }, // 0x13
    { 20, "PUSH %w",                               {word},       goes_on                                                        }, // 0x14
    { 21, "PUSH BIT[%i]",                          {byte},       reads_cell(bit_memory)                                         }, // 0x15
    { 22, "PUSH BYTE[%i]",                         {byte},       reads_cell(byte_memory)                                        }, // 0x16
    { 23, "PUSH WORD[%i]",                         {byte},       reads_cell(word_memory)                                        }, // 0x17
    { 24, "POP BIT[%i]",                           {byte},       writes_cell(bit_memory)                                        }, // 0x18
    { 25, "POP BYTE[%i]",                          {byte},       writes_cell(byte_memory)                                       }, // 0x19
    { 26, "POP WORD[%i]",                          {byte},       writes_cell(word_memory)                                       }, // 0x1A
    { 27, "LOOKTAB %a",                            {word},       reads_words                                                    }, // 0x1B
    { 28, "PUSH %v",                               {byte},       reads_cell(system_variable)                                    }, // 0x1C
    { 29, "POP %v",                                {byte},       writes_cell(system_variable)                                   }, // 0x1D
    { 30, "PRINT STACK",                           {},           goes_on                                                        }, // 0x1E
    { 31, "PRINT %t",                              {text},       goes_on                                                        }, // 0x1F
    { 32, "PUT",                                   {},           goes_on                                                        }, // 0x20
    { 33, "RXD",                                   {},           goes_on                                                        }, // 0x21
    { 34, "GET",                                   {},           goes_on                                                        }, // 0x22
    { 35, "INPUT",                                 {},           goes_on                                                        }, // 0x23
    { 36, "HANDSHAKE %o",                          {byte},       goes_on                                                        }, // 0x24
    { 37, "CTS",                                   {},           goes_on                                                        }, // 0x25
    { 38, "PRINT CRLF",                            {},           goes_on                                                        }, // 0x26
    { 39, "PUSH 1",                                {},           goes_on                                                        }, // 0x27
    { 40, "NOT",                                   {},           goes_on                                                        }, // 0x28
    { 41, "AND",                                   {},           goes_on                                                        }, // 0x29
    { 42, "NAND",                                  {},           goes_on                                                        }, // 0x2A
    { 43, "OR",                                    {},           goes_on                                                        }, // 0x2B
    { 44, "NOR",                                   {},           goes_on                                                        }, // 0x2C
    { 45, "XOR",                                   {},           goes_on                                                        }, // 0x2D
    { 46, "SHL",                                   {},           goes_on                                                        }, // 0x2E
    { 47, "SHR",                                   {},           goes_on                                                        }, // 0x2F
    { 48, "RANDOMIZE",                             {},           goes_on                                                        }, // 0x30
    { 49, "RAND",                                  {},           goes_on                                                        }, // 0x31
    { 50, "NEG",                                   {},           goes_on                                                        }, // 0x32
    { 51, "ADD",                                   {},           goes_on                                                        }, // 0x33
    { 52, "SUB",                                   {},           goes_on                                                        }, // 0x34
    { 53, "MUL",                                   {},           goes_on                                                        }, // 0x35
    { 54, "DIV",                                   {},           goes_on                                                        }, // 0x36
    { 55, "MOD",                                   {},           goes_on                                                        }, // 0x37
    { 56, "ABS",                                   {},           goes_on                                                        }, // 0x38
    { 57, "SQR",                                   {},           goes_on                                                        }, // 0x39
    { 58, "MAX",                                   {},           goes_on                                                        }, // 0x3A
    { 59, "MIN",                                   {},           goes_on                                                        }, // 0x3B
    { 60, "TEST ABOVE (>)",                        {},           goes_on                                                        }, // 0x3C
    { 61, "TEST ABOVE OR EQUAL (>=)",              {},           goes_on                                                        }, // 0x3D
    { 62, "TEST BELOW (<)",                        {},           goes_on                                                        }, // 0x3E
    { 63, "TEST BELOW OR EQUAL (<=)",              {},           goes_on                                                        }, // 0x3F
    { 64, "TEST EQUAL (=)",                        {},           goes_on                                                        }, // 0x40
    { 65, "TEST NOT EQUAL (<>)",                   {},           goes_on                                                        }, // 0x41
    { 66, "SGN",                                   {},           goes_on                                                        }, // 0x42
    { 67, "REMOVETOS",                             {},           goes_on                                                        }, // 0x43
    { 68, "ADD BYTE[%i],STACK",                    {byte},       updates_cell(byte_memory)                                      }, // 0x44
    { 69, "ADD WORD[%i],STACK",                    {byte},       updates_cell(word_memory)                                      }, // 0x45
    { 70, "UNKNOWN TOKEN 70 %n",                   {sub_code},   stops,                                       file_sub_codes    }, // 0x46
    { 71, "EOF",                                   {},           goes_on                                                        }, // 0x47
    { 72, "BAUD %n",                               {byte},       goes_on                                                        }, // 0x48
    { 73, "INTERRUPT %A",                          {word},       names_interrupt                                                }, // 0x49
    { 74, "FORNEXT1 IF BYTE[%i]=STACK THEN %a",    {byte, word}, reads_cell(byte_memory) | loops                                }, // 0x4A
    { 75, "FORNEXT3 IF WORD[%i]=STACK THEN %a",    {byte, word}, reads_cell(word_memory) | loops                                }, // 0x4B
    { 76, "FORNEXT2 ADD BYTE[%i],STACK : GOTO %a", {byte, word}, updates_cell(byte_memory) | loops | stops                      }, // 0x4C
    { 77, "FORNEXT4 ADD WORD[%i],STACK : GOTO %a", {byte, word}, updates_cell(word_memory) | loops | stops                      }, // 0x4D
    { 78, "DBNZ %a",                               {word},       loops | uses_cell(system_variable, 13, Access::read_write)     }, // 0x4E
    { 79, "UNKNOWN TOKEN 79 %n",                   {sub_code},   stops,                                       memory_sub_codes  }, // 0x4F
    { 80, "TOG BITPORT[%i]",                       {byte},       updates_cell(bit_port)                                         }, // 0x50
    { 81, "PULSE BITPORT[%i]",                     {byte},       writes_cell(bit_port)                                          }, // 0x51
    { 82, "DEACT BITPORT[%i]",                     {byte},       writes_cell(bit_port)                                          }, // 0x52
    { 83, "DEACT BYTEPORT[%i]",                    {byte},       writes_cell(byte_port)                                         }, // 0x53
    { 84, "DEACT WORDPORT[1]",                     {},           uses_cell(word_port, 0, Access::write)                         }, // 0x54
    { 85, "PUSH %n",                               {byte},       goes_on                                                        }, // 0x55
    { 86, unassigned                                                                                                            }, // 0x56
    { 87, unassigned                                                                                                            }, // 0x57
    { 88, "LOOKTABBYTE %a",                        {word},       reads_bytes                                                    }, // 0x58
    { 89, "UNKNOWN TOKEN 89 %n",                   {sub_code},   stops,                                       lcd_sub_codes     }, // 0x59
    { 90, unassigned                                                                                                            }, // 0x5A
    { 91, unassigned                                                                                                            }, // 0x5B
    { 92, unassigned                                                                                                            }, // 0x5C
    { 93, unassigned                                                                                                            }, // 0x5D
    { 94, unassigned                                                                                                            }, // 0x5E
    { 95, unassigned                                                                                                            }, // 0x5F
    { 96, unassigned                                                                                                            }, // 0x60
    { 97, unassigned                                                                                                            }, // 0x61
    { 98, unassigned                                                                                                            }, // 0x62
    { 99, unassigned                                                                                                            }, // 0x63
    {100, unassigned                                                                                                            }, // 0x64
    {101, unassigned                                                                                                            }, // 0x65
    {102, unassigned                                                                                                            }, // 0x66
    {103, unassigned                                                                                                            }, // 0x67
    {104, unassigned                                                                                                            }, // 0x68
    {105, unassigned                                                                                                            }, // 0x69
    {106, unassigned                                                                                                            }, // 0x6A
    {107, unassigned                                                                                                            }, // 0x6B
    {108, unassigned                                                                                                            }, // 0x6C
    {109, unassigned                                                                                                            }, // 0x6D
    {110, unassigned                                                                                                            }, // 0x6E
    {111, unassigned                                                                                                            }, // 0x6F
    {112, unassigned                                                                                                            }, // 0x70
    {113, unassigned                                                                                                            }, // 0x71
    {114, unassigned                                                                                                            }, // 0x72
    {115, unassigned                                                                                                            }, // 0x73
    {116, unassigned                                                                                                            }, // 0x74
    {117, unassigned                                                                                                            }, // 0x75
    {118, unassigned                                                                                                            }, // 0x76
    {119, unassigned                                                                                                            }, // 0x77
    {120, unassigned                                                                                                            }, // 0x78
    {121, unassigned                                                                                                            }, // 0x79
    {122, unassigned                                                                                                            }, // 0x7A
    {123, unassigned                                                                                                            }, // 0x7B
    {124, unassigned                                                                                                            }, // 0x7C
    {125, unassigned                                                                                                            }, // 0x7D
    {126, unassigned                                                                                                            }, // 0x7E
    {127, unassigned                                                                                                            }, // 0x7F
    {128, unassigned                                                                                                            }, // 0x80
    {129, unassigned                                                                                                            }, // 0x81
    {130, unassigned                                                                                                            }, // 0x82
    {131, unassigned                                                                                                            }, // 0x83
    {132, unassigned                                                                                                            }, // 0x84
    {133, unassigned                                                                                                            }, // 0x85
    {134, unassigned                                                                                                            }, // 0x86
    {135, unassigned                                                                                                            }, // 0x87
    {136, unassigned                                                                                                            }, // 0x88
    {137, unassigned                                                                                                            }, // 0x89
    {138, unassigned                                                                                                            }, // 0x8A
    {139, unassigned                                                                                                            }, // 0x8B
    {140, unassigned                                                                                                            }, // 0x8C
    {141, unassigned                                                                                                            }, // 0x8D
    {142, unassigned                                                                                                            }, // 0x8E
    {143, unassigned                                                                                                            }, // 0x8F
    {144, unassigned                                                                                                            }, // 0x90
    {145, unassigned                                                                                                            }, // 0x91
    {146, unassigned                                                                                                            }, // 0x92
    {147, unassigned                                                                                                            }, // 0x93
    {148, unassigned                                                                                                            }, // 0x94
    {149, unassigned                                                                                                            }, // 0x95
    {150, unassigned                                                                                                            }, // 0x96
    {151, unassigned                                                                                                            }, // 0x97
    {152, unassigned                                                                                                            }, // 0x98
    {153, unassigned                                                                                                            }, // 0x99
    {154, unassigned                                                                                                            }, // 0x9A
    {155, unassigned                                                                                                            }, // 0x9B
    {156, unassigned                                                                                                            }, // 0x9C
    {157, unassigned                                                                                                            }, // 0x9D
    {158, unassigned                                                                                                            }, // 0x9E
    {159, unassigned                                                                                                            }, // 0x9F
    {160, unassigned                                                                                                            }, // 0xA0
    {161, unassigned                                                                                                            }, // 0xA1
    {162, unassigned                                                                                                            }, // 0xA2
    {163, unassigned                                                                                                            }, // 0xA3
    {164, unassigned                                                                                                            }, // 0xA4
    {165, unassigned                                                                                                            }, // 0xA5
    {166, unassigned                                                                                                            }, // 0xA6
    {167, unassigned                                                                                                            }, // 0xA7
    {168, unassigned                                                                                                            }, // 0xA8
    {169, unassigned                                                                                                            }, // 0xA9
    {170, unassigned                                                                                                            }, // 0xAA
    {171, unassigned                                                                                                            }, // 0xAB
    {172, unassigned                                                                                                            }, // 0xAC
    {173, unassigned                                                                                                            }, // 0xAD
    {174, unassigned                                                                                                            }, // 0xAE
    {175, unassigned                                                                                                            }, // 0xAF
    {176, unassigned                                                                                                            }, // 0xB0
    {177, unassigned                                                                                                            }, // 0xB1
    {178, unassigned                                                                                                            }, // 0xB2
    {179, unassigned                                                                                                            }, // 0xB3
    {180, unassigned                                                                                                            }, // 0xB4
    {181, unassigned                                                                                                            }, // 0xB5
    {182, unassigned                                                                                                            }, // 0xB6
    {183, unassigned                                                                                                            }, // 0xB7
    {184, unassigned                                                                                                            }, // 0xB8
    {185, unassigned                                                                                                            }, // 0xB9
    {186, unassigned                                                                                                            }, // 0xBA
    {187, unassigned                                                                                                            }, // 0xBB
    {188, unassigned                                                                                                            }, // 0xBC
    {189, unassigned                                                                                                            }, // 0xBD
    {190, unassigned                                                                                                            }, // 0xBE
    {191, unassigned                                                                                                            }, // 0xBF
    {192, unassigned                                                                                                            }, // 0xC0
    {193, unassigned                                                                                                            }, // 0xC1
    {194, unassigned                                                                                                            }, // 0xC2
    {195, unassigned                                                                                                            }, // 0xC3
    {196, unassigned                                                                                                            }, // 0xC4
    {197, unassigned                                                                                                            }, // 0xC5
    {198, unassigned                                                                                                            }, // 0xC6
    {199, unassigned                                                                                                            }, // 0xC7
    {200, unassigned                                                                                                            }, // 0xC8
    {201, unassigned                                                                                                            }, // 0xC9
    {202, unassigned                                                                                                            }, // 0xCA
    {203, unassigned                                                                                                            }, // 0xCB
    {204, unassigned                                                                                                            }, // 0xCC
    {205, unassigned                                                                                                            }, // 0xCD
    {206, unassigned                                                                                                            }, // 0xCE
    {207, unassigned                                                                                                            }, // 0xCF
    {208, unassigned                                                                                                            }, // 0xD0
    {209, unassigned                                                                                                            }, // 0xD1
    {210, unassigned                                                                                                            }, // 0xD2
    {211, unassigned                                                                                                            }, // 0xD3
    {212, unassigned                                                                                                            }, // 0xD4
    {213, unassigned                                                                                                            }, // 0xD5
    {214, unassigned                                                                                                            }, // 0xD6
    {215, unassigned                                                                                                            }, // 0xD7
    {216, unassigned                                                                                                            }, // 0xD8
    {217, unassigned                                                                                                            }, // 0xD9
    {218, unassigned                                                                                                            }, // 0xDA
    {219, unassigned                                                                                                            }, // 0xDB
    {220, unassigned                                                                                                            }, // 0xDC
    {221, unassigned                                                                                                            }, // 0xDD
    {222, unassigned                                                                                                            }, // 0xDE
    {223, unassigned                                                                                                            }, // 0xDF
    {224, unassigned                                                                                                            }, // 0xE0
    {225, unassigned                                                                                                            }, // 0xE1
    {226, unassigned                                                                                                            }, // 0xE2
    {227, unassigned                                                                                                            }, // 0xE3
    {228, unassigned                                                                                                            }, // 0xE4
    {229, unassigned                                                                                                            }, // 0xE5
    {230, unassigned                                                                                                            }, // 0xE6
    {231, unassigned                                                                                                            }, // 0xE7
    {232, unassigned                                                                                                            }, // 0xE8
    {233, unassigned                                                                                                            }, // 0xE9
    {234, unassigned                                                                                                            }, // 0xEA
    {235, unassigned                                                                                                            }, // 0xEB
    {236, unassigned                                                                                                            }, // 0xEC
    {237, unassigned                                                                                                            }, // 0xED
    {238, unassigned                                                                                                            }, // 0xEE
    {239, unassigned                                                                                                            }, // 0xEF
    {240, unassigned                                                                                                            }, // 0xF0
    {241, unassigned                                                                                                            }, // 0xF1
    {242, unassigned                                                                                                            }, // 0xF2
    {243, unassigned                                                                                                            }, // 0xF3
    {244, unassigned                                                                                                            }, // 0xF4
    {245, unassigned                                                                                                            }, // 0xF5
    {246, unassigned                                                                                                            }, // 0xF6
    {247, unassigned                                                                                                            }, // 0xF7
    {248, unassigned                                                                                                            }, // 0xF8
    {249, unassigned                                                                                                            }, // 0xF9
    {250, unassigned                                                                                                            }, // 0xFA
    {251, unassigned                                                                                                            }, // 0xFB
    {252, unassigned                                                                                                            }, // 0xFC
    {253, unassigned                                                                                                            }, // 0xFD
    {254, unassigned                                                                                                            }, // 0xFE
    {255, "END",                                   {},           ends_routine                                                   }, // 0xFF
});

// clang-format on

}  // namespace meldor::instruction_rows
