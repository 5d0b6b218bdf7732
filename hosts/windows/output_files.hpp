// Files that meldor-as writes on Windows.
#pragma once

#include "platform/output_files.hpp"

namespace meldor {

// Writes a new file beside the named one (under a name of its own), flushes
// it to the disk and moves it over the named one; a failure removes it
// again. Names reach the system as UTF-16.
class WindowsOutputFiles final : public OutputFiles {
 public:
  void replace_file(const std::string& name, std::string_view bytes) override;
};

}  // namespace meldor
