// The three file readers on any file: the first byte picks the reader.
#include "fuzz_host.hpp"
#include "sources/bin_reader.hpp"
#include "sources/code_txt_reader.hpp"
#include "sources/dat_reader.hpp"

using namespace meldor;
using namespace meldor::fuzzing;

// The bytes after the first become an in-memory file that the chosen reader opens under the name
// PROG. A file the reader rejects is a normal outcome; an image of more than 32767 bytes fails the
// run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  MemoryFileSystem files(data + 1, size - 1);
  CountingScreen screen;
  const InputFileName name{"PROG", "PROG"};
  SourceResult image;
  switch (data[0] % 3) {
    case 0: image = read_bin_file(name, files, screen); break;
    case 1: image = read_dat_file(name, files, screen); break;
    default: image = read_code_txt_file(name, files, screen); break;
  }
  if (image) require(image->size() <= 32767);
  return 0;
}
