// The listing: one line per instruction, with address and bytes in hex.
#pragma once

#include <string>
#include <string_view>

#include "decoder/operands.hpp"
#include "platform/host.hpp"

namespace meldor {

// Writes the listing of the prefixed `image`, from position 4 to its end, to
// `listing`; after it, when the listing goes to the console and did not end
// with a separator line, one empty line to `screen`.
void list_program(ImageView image, ListingOutput& listing, Screen& screen);

}  // namespace meldor
