// The DAT file reader on any file, against the plain reading.
#include "fuzz/second_opinion.hpp"
#include "sources/dat_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return meldor::fuzzing::compare_with_second_opinion(meldor::read_dat_file,
                                                      meldor::fuzzing::plain_dat_image, data, size);
}
