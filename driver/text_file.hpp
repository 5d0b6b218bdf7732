// A text file read whole, with a bound on its size.
#pragma once

#include <cstddef>
#include <string>

#include "platform/host.hpp"

namespace meldor {

// The bytes of the file `name`, at most one byte more than `longest`, so
// that the caller can tell a file that is too long. A file that is not
// there is the HostFailure "NAME: existiert nicht".
std::string read_up_to(FileSystem& files, const std::string& name, std::size_t longest);

}  // namespace meldor
