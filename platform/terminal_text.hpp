// Texts of the host (file names, port names, the system's error texts) as a
// terminal may show them.
#pragma once

#include <string>
#include <string_view>

namespace meldor {

// `text` (UTF-8, as the host's texts are) with each control character, C0
// (0 to 31), DEL (127) and C1 (U+0080 to U+009F, of which U+009B starts a
// command on many terminals), and each byte that is not part of well-formed
// UTF-8 turned into "?": a name cannot send the terminal a command. Every
// other character stays as it is.
std::string shown_on_terminal(std::string_view text);

}  // namespace meldor
