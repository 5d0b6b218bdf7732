// The CODE.TXT reader on any file.
#include "fuzz/fuzz_host.hpp"
#include "sources/code_txt_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return meldor::fuzzing::fuzz_reader(meldor::read_code_txt_file, data, size);
}
