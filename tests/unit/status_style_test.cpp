// The exit status that MELDOR_STATUS asks for, as users type it.
#include <gtest/gtest.h>

#include "platform/status_style.hpp"

namespace meldor {
namespace {

// Both functions get the same fake lookup, so style and notice are checked from one value: blanks
// at the ends and letter case don't matter, and a blank value counts as unset.
TEST(StatusStyle, StrictInAnyCaseWithBlanksAroundItAnythingElseIsSaid) {
  const struct {
    const char* value;  // nullptr: unset
    StatusStyle style;
    // Empty when nothing is to be said; otherwise it quotes the value without its outer blanks, so
    // " s trict " is reported as "s trict".
    const char* notice;
  } cases[] = {
      {nullptr, StatusStyle::plain, ""},
      {"", StatusStyle::plain, ""},
      {"  ", StatusStyle::plain, ""},
      {"strict", StatusStyle::strict, ""},
      {"strict ", StatusStyle::strict, ""},  // set MELDOR_STATUS=strict && meldor ...
      {"\tSTRICT", StatusStyle::strict, ""},
      {"Strict", StatusStyle::strict, ""},
      {"strictly", StatusStyle::plain, "MELDOR_STATUS kennt nur den Wert strict, nicht strictly"},
      {"stric", StatusStyle::plain, "MELDOR_STATUS kennt nur den Wert strict, nicht stric"},
      {"1", StatusStyle::plain, "MELDOR_STATUS kennt nur den Wert strict, nicht 1"},
      {" s trict ", StatusStyle::plain, "MELDOR_STATUS kennt nur den Wert strict, nicht s trict"},
  };
  for (const auto& c : cases) {
    // Any other variable name reads as unset, so asking for a wrong name would fail the strict
    // rows.
    const auto lookup = [&c](const char* name) {
      return std::string_view(name) == "MELDOR_STATUS" ? c.value : nullptr;
    };
    // A std::string must not be built from a null pointer, hence the word for the unset row.
    const std::string shown = c.value == nullptr ? "unset" : c.value;
    EXPECT_EQ(status_style(lookup), c.style) << shown;
    EXPECT_EQ(status_style_notice(lookup), c.notice) << shown;
  }
}

}  // namespace
}  // namespace meldor
