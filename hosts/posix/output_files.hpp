// Files that meldor-as writes on POSIX.
#pragma once

#include "platform/output_files.hpp"

namespace meldor {

// Writes a new file beside the named one (under a name of its own, with the
// modes of the file it replaces, or the usual ones), flushes it to the disk
// and renames it over the named one; a failure removes it again.
class PosixOutputFiles final : public OutputFiles {
 public:
  void replace_file(const std::string& name, std::string_view bytes) override;
};

}  // namespace meldor
