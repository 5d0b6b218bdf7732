// Texts of the host as a terminal shows them: nothing in them can steer it.
#include <gtest/gtest.h>

#include "platform/terminal_text.hpp"

namespace meldor {
namespace {

// Each row gives bytes and the text expected back from shown_on_terminal. Well-formed UTF-8 passes
// unchanged, while a control character becomes one question mark, tab and line ends included.
// Bytes that form no valid character are replaced one by one: the two-byte C1 character C2 9B
// gives a single mark, the three-byte surrogate ED A0 80 gives three.
TEST(TerminalText, ControlCharactersAndWhatIsNotUtf8ShowAsQuestionMarks) {
  const struct {
    const char* what;
    // A std::string with its length, because a plain C string would end at the zero byte of the
    // last row.
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain", "PROG.DAT", "PROG.DAT"},
      {"C0 and DEL",
       "A\x1b]0;X\x07"
       "B\x7f\t\n\r",
       "A?]0;X?B????"},
      {"letters beyond ASCII",
       "Pr\xC3\xBC"
       "fung \xE2\x82\xAC \xF0\x9F\x98\x80",
       "Pr\xC3\xBC"
       "fung \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"C1: CSI, the first and the last",
       "A\xC2\x9B"
       "2J\xC2\x80\xC2\x9F"
       "B",
       "A?2J??B"},
      {"U+00A0 is no control", "\xC2\xA0", "\xC2\xA0"},
      {"a lone byte of code page 437 or Latin-1",
       "A\x9B"
       "2J\x81\xFC",
       "A?2J??"},
      {"a stray continuation byte", "\x80\xBF", "??"},
      {"overlong forms", "\xC0\xAF\xC1\x9B\xE0\x80\xAF", "???????"},
      {"a surrogate", "\xED\xA0\x80", "???"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80\xF5\x80", "??????"},
      {"cut short at the end", "AB\xE2\x82", "AB??"},
      {"cut short before ASCII",
       "\xE2\x82"
       "A",
       "??A"},
      {"a zero byte", std::string("A\0B", 3), "A?B"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown_on_terminal(c.text), c.shown) << c.what;
  }
}

}  // namespace
}  // namespace meldor
