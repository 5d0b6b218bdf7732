// The listing: one line per instruction, with address and bytes in hex.
#pragma once

#include <string>
#include <string_view>

#include "decoder/operands.hpp"
#include "platform/host.hpp"

namespace meldor {

// The listing line of the instruction that occupies `start` to `end`
// (exclusive) of `image` and whose text is `mnemonic`, with its CR LF: the
// address's last four hex digits, ": ", four byte slots each followed by a
// blank, the mnemonic.
std::string listing_line(ImageView image, Position start, Position end,
                         std::string_view mnemonic);

// Writes the listing of the prefixed `image`, from position 4 to its end, to
// `listing`; after it, when the listing goes to the console and did not end
// with a separator line, one empty line to `screen`.
void list_program(ImageView image, ListingOutput& listing, Screen& screen);

}  // namespace meldor
