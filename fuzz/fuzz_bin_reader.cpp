// The binary program file reader on any file.
#include "fuzz/fuzz_host.hpp"
#include "sources/bin_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return meldor::fuzzing::fuzz_reader(meldor::read_bin_file, data, size);
}
