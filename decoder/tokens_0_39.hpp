// Instruction table, tokens 0 to 39: token value, text template, operand
// layout (see instruction_table.hpp), and the value in hex beside it.
#pragma once

#include <array>

#include "decoder/instruction_table.hpp"

namespace meldor::instruction_rows {

using enum Field;

// clang-format off
inline constexpr std::array<TokenRow, 40> tokens_0_to_39 = {{
    {  0, "NOP",                  {}},      // 0x00
    {  1, "PUSH OFF",             {}},      // 0x01
    {  2, "PAUSE",                {}},      // 0x02
    {  3, "GOTO %a",              {word}},  // 0x03
    {  4, "IF NOT STACK THEN %a", {word}},  // 0x04
    {  5, "GOSUB %a",             {word}},  // 0x05
    {  6, "RETURN",               {}},      // 0x06
    {  7, "RETURN INTERRUPT",     {}},      // 0x07
    {  8, "SYS &h%a",             {word}},  // 0x08
    {  9, "SLOWMODE %o",          {byte}},  // 0x09
    { 10, "PUSH BITPORT[%i]",     {byte}},  // 0x0A
    { 11, "PUSH BYTEPORT[%i]",    {byte}},  // 0x0B
    { 12, "PUSH WORDPORT[1]",     {}},      // 0x0C
    { 13, "POP BITPORT[%i]",      {byte}},  // 0x0D
    { 14, "POP BYTEPORT[%i]",     {byte}},  // 0x0E
    { 15, "POP WORDPORT[1]",      {}},      // 0x0F
    { 16, "PUSH AD[%i]",          {byte}},  // 0x10
    { 17, "POP DA[%i]",           {byte}},  // 0x11
    { 18, "INLASM",               {}},      // 0x12
    { 19, "PUSH ON",              {}},      // 0x13
    { 20, "PUSH %w",              {word}},  // 0x14
    { 21, "PUSH BIT[%i]",         {byte}},  // 0x15
    { 22, "PUSH BYTE[%i]",        {byte}},  // 0x16
    { 23, "PUSH WORD[%i]",        {byte}},  // 0x17
    { 24, "POP BIT[%i]",          {byte}},  // 0x18
    { 25, "POP BYTE[%i]",         {byte}},  // 0x19
    { 26, "POP WORD[%i]",         {byte}},  // 0x1A
    { 27, "LOOKTAB %a",           {word}},  // 0x1B
    { 28, "PUSH %v",              {byte}},  // 0x1C
    { 29, "POP %v",               {byte}},  // 0x1D
    { 30, "PRINT STACK",          {}},      // 0x1E
    { 31, "PRINT %t",             {text}},  // 0x1F
    { 32, "PUT",                  {}},      // 0x20
    { 33, "RXD",                  {}},      // 0x21
    { 34, "GET",                  {}},      // 0x22
    { 35, "INPUT",                {}},      // 0x23
    { 36, "HANDSHAKE %o",         {byte}},  // 0x24
    { 37, "CTS",                  {}},      // 0x25
    { 38, "PRINT CRLF",           {}},      // 0x26
    { 39, "PUSH 1",               {}},      // 0x27
}};
// clang-format on

}  // namespace meldor::instruction_rows
