// Code page 437, the character set of the program's texts and of the
// controller's PRINT texts.
#pragma once

#include <string>
#include <string_view>

namespace meldor {

// `text` with its bytes 128 to 255 turned into UTF-8; bytes below 128 stay.
std::string cp437_to_utf8(std::string_view text);
void append_cp437_as_utf8(std::string& out, std::string_view text);
// `text` as UTF-16, for a console that takes wide characters.
std::u16string cp437_to_utf16(std::string_view text);
// `text` in code page 437; a character that has no byte there becomes "?".
std::string utf16_to_cp437(std::u16string_view text);

}  // namespace meldor
