// Key presses from console input events, the wide characters of code page
// 437 on a console, and the command-line tail.
#include <gtest/gtest.h>
#include <windows.h>

#include "hosts/windows/keyboard.hpp"
#include "hosts/windows/text.hpp"
#include "platform/cp437.hpp"

namespace meldor {
namespace {

// Drives key_press with single console events. An empty result means no key was pressed: a
// release, or Shift, Ctrl, Alt or Caps Lock alone. Esc is known by its virtual key, since it may
// come without a character; other keys give their character, or 256 when they have none.
TEST(ConsoleKeys, EscByItsVirtualKeyOtherKeysByCharacterOrAsOneOtherKey) {
  const struct {
    bool down;
    WORD virtual_key;
    wchar_t character;
    std::optional<int> key;
  } cases[] = {
      {true, VK_ESCAPE, 0, 27},      // a lone Esc arrives with no character
      {true, VK_ESCAPE, 27, 27},     //
      {false, VK_ESCAPE, 0, {}},     // its release is no key press
      {true, 'X', L'x', 'x'},        //
      {true, VK_RETURN, L'\r', 13},  //
      {true, VK_OEM_4, 27, 27},      // Ctrl-[ types Esc
      {true, VK_UP, 0, 256},         // a cursor key
      {true, VK_F1, 0, 256},         //
      {true, VK_SHIFT, 0, {}},       // Shift, Ctrl and Alt alone are no keys
      {true, VK_CONTROL, 0, {}},     //
      {true, VK_MENU, 0, {}},        //
      {true, VK_CAPITAL, 0, {}},     //
      {true, 'U', L'\u00FC', 0xFC},  // ü
  };
  for (const auto& c : cases) {
    // The cast gives key_press its UTF-16 unit; on Windows wchar_t has 16 bits too, so nothing is
    // lost.
    EXPECT_EQ(key_press({c.down, c.virtual_key, static_cast<char16_t>(c.character)}), c.key)
        << "virtual key " << c.virtual_key;
  }
}

TEST(ConsoleText, Cp437BecomesTheWideCharactersItStandsFor) {
  EXPECT_EQ(cp437_to_wide("Gew\x84hr \x81\x94\x9A\r\n"), L"Gew\u00E4hr \u00FC\u00F6\u00DC\r\n");
  EXPECT_EQ(cp437_to_wide("\xB0\xC4\xFE\xFF"), L"\u2591\u2500\u25A0\u00A0");
  // Control codes keep their numbers and do not become the symbols the code page draws for them.
  // The length is needed because the text starts with a zero byte.
  EXPECT_EQ(cp437_to_wide(std::string("\x00\x1f\x7f ~", 5)), std::wstring(L"\x00\x1f\x7f ~", 5));
}

TEST(ConsoleText, WideCharactersBackToCp437) {
  EXPECT_EQ(utf16_to_cp437(u"Pr\u00FCfung \u2591\u03A9"),
            "Pr\x81"
            "fung \xB0\xEA");
  // The euro sign has no place in code page 437 and becomes a question mark; the no-break space is
  // FF there, and CR LF stays.
  EXPECT_EQ(utf16_to_cp437(u"\u20AC\u00A0\r\n"), "?\xFF\r\n");
}

TEST(ConsoleText, Utf8AndWideRoundTrip) {
  EXPECT_EQ(utf8_to_wide("Pr\xC3\xBC"
                         "fung"),
            L"Pr\u00FCfung");
  EXPECT_EQ(wide_to_utf8(L"Pr\u00FCfung \u20AC"),
            "Pr\xC3\xBC"
            "fung \xE2\x82\xAC");
  // Empty text must pass both conversions and stay empty.
  EXPECT_EQ(wide_to_utf8(utf8_to_wide("")), "");
}

TEST(CommandLine, TailIsEverythingBehindTheProgramsName) {
  // The tail starts directly behind the name and keeps its blanks, tabs and quotes. A quoted name
  // ends at its closing quote, so the blank in Program Files does not cut it.
  const struct {
    std::wstring_view line;
    std::wstring_view tail;
  } cases[] = {
      {L"meldor", L""},
      {L"meldor PROG", L" PROG"},
      {L"meldor   PROG.DAT  ", L"   PROG.DAT  "},
      {L"C:\\TOOLS\\MELDOR.EXE A:PROG", L" A:PROG"},
      {L"\"C:\\Program Files\\meldor.exe\" \"my prog\"", L" \"my prog\""},
      {L"\"C:\\Program Files\\meldor.exe\"", L""},
      {L"meldor\t/?", L"\t/?"},
      {L"meldor my prog", L" my prog"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command_line_tail(c.line), c.tail) << wide_to_utf8(c.line);
  }
}

}  // namespace
}  // namespace meldor
