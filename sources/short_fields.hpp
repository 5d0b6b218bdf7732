// The fields that nearly every DAT and CODE.TXT line consists of, taken many
// at a time by vector instructions where the processor has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace meldor {

struct ShortFieldsTaken {
  std::size_t length = 0;  // characters consumed from the start of the text
  std::size_t count = 0;   // fields taken, whose values were written
};

// Takes fields from the start of `text` on as long as each is one to three
// digits with one blank behind it and a further character other than a
// blank behind that; when `ends_line`, the end of the text stands for a blank
// and such a character. Writes each field's value (0 to 999; into bytes, its
// low eight bits) to `out`, at most `room` of them, and consumes the field
// and its blank. Stops in front of any other field, and wherever it likes
// before one: the caller takes what is left its own way. A length beyond the
// text's size tells that the whole text and its end were taken.
//
// An accelerator only: with no vector instructions for it (another
// processor, or an x86 processor without SSSE3) it takes nothing.
ShortFieldsTaken take_short_fields(std::string_view text, bool ends_line, std::uint8_t* out,
                                   std::size_t room);
ShortFieldsTaken take_short_fields(std::string_view text, bool ends_line, std::uint16_t* out,
                                   std::size_t room);

// Whether take_short_fields() takes anything on this processor.
bool short_fields_in_vectors();

}  // namespace meldor
