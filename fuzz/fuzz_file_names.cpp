// Splitting and completing file names in both styles.
#include "driver/file_names.hpp"
#include "fuzz/fuzz_host.hpp"

using namespace meldor;
using namespace meldor::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string argument = argument_text(text);
  for (const NameStyle style : {NameStyle::dos, NameStyle::posix}) {
    const FileNameParts parts = split_file_name(argument, style);
    require(parts.extension.empty() || parts.extension.front() == '.');
    // The name "A.B" passes with the extension ".C" but stops the run with none.
    require(parts.name.find('.') == std::string::npos || !parts.extension.empty());
    // The callback answers "D" for every drive, so completion needs no host.
    const std::string full =
        complete_file_name(parts, style, [](char) { return std::string("D"); });
    // This holds for empty input too: completion must still yield a name.
    require(!full.empty());
  }
  return 0;
}
