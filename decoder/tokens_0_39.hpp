// Instruction table, tokens 0 to 39. Placeholders: see instruction_table.hpp.
#pragma once

#include <array>

#include "decoder/instruction_table.hpp"

namespace meldor {

inline constexpr std::array<TokenRow, 40> token_rows_0_to_39 = {{
    {0x00, "NOP"},
    {0x01, "PUSH OFF"},
    {0x02, "PAUSE"},
    {0x03, "GOTO %a"},
    {0x04, "IF NOT STACK THEN %a"},
    {0x05, "GOSUB %a"},
    {0x06, "RETURN"},
    {0x07, "RETURN INTERRUPT"},
    {0x08, "SYS &h%a"},
    {0x09, "SLOWMODE %o"},
    {0x0A, "PUSH BITPORT[%i]"},
    {0x0B, "PUSH BYTEPORT[%i]"},
    {0x0C, "PUSH WORDPORT[1]"},
    {0x0D, "POP BITPORT[%i]"},
    {0x0E, "POP BYTEPORT[%i]"},
    {0x0F, "POP WORDPORT[1]"},
    {0x10, "PUSH AD[%i]"},
    {0x11, "POP DA[%i]"},
    {0x12, "INLASM"},
    {0x13, "PUSH ON"},
    {0x14, "PUSH %w"},
    {0x15, "PUSH BIT[%i]"},
    {0x16, "PUSH BYTE[%i]"},
    {0x17, "PUSH WORD[%i]"},
    {0x18, "POP BIT[%i]"},
    {0x19, "POP BYTE[%i]"},
    {0x1A, "POP WORD[%i]"},
    {0x1B, "LOOKTAB %a"},
    {0x1C, "PUSH %v"},
    {0x1D, "POP %v"},
    {0x1E, "PRINT STACK"},
    {0x1F, "PRINT %t"},
    {0x20, "PUT"},
    {0x21, "RXD"},
    {0x22, "GET"},
    {0x23, "INPUT"},
    {0x24, "HANDSHAKE %o"},
    {0x25, "CTS"},
    {0x26, "PRINT CRLF"},
    {0x27, "PUSH 1"},
}};

}  // namespace meldor
