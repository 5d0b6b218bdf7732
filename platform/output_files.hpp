// What meldor-as asks of its host beside the screen, standard output and
// the files it reads: a file written whole.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.hpp"

namespace meldor {

// Files written whole: the bytes go into a new file beside the named one,
// which then takes its place, so that a write that fails leaves the file
// as it was.
class OutputFiles {
 public:
  virtual ~OutputFiles() = default;
  // Makes `name` hold `bytes`, in place of what it held; a HostFailure,
  // with the file as it was, when that cannot be done.
  virtual void replace_file(const std::string& name, std::string_view bytes) = 0;
};

// Everything a run of meldor-as may use.
struct AssemblerHost {
  Screen& screen;         // the messages
  ListingOutput& output;  // the help and the version
  FileSystem& files;      // the listing it reads
  OutputFiles& outputs;   // the program it writes
  NameStyle name_style;
};

}  // namespace meldor
