// Code page 437, the character set of the program's texts and of the
// controller's PRINT texts.
#pragma once

#include <optional>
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

// UTF-8 as UTF-16 (a character beyond it as U+FFFD); nothing when the text
// is no UTF-8.
std::optional<std::u16string> utf8_to_utf16(std::string_view text);
// UTF-8 in code page 437, as utf16_to_cp437 writes it; nothing when the text
// is no UTF-8.
std::optional<std::string> utf8_to_cp437(std::string_view text);

// The mark that an editor may put in front of a text in UTF-8.
inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

}  // namespace meldor
