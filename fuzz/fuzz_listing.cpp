// The decoder and the listing loop on any image.
#include "decoder/decode_token.hpp"
#include "driver/listing.hpp"
#include "fuzz/fuzz_host.hpp"

using namespace meldor;
using namespace meldor::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ImageView image(data, size);
  CountingListing listing;
  CountingScreen screen;
  list_program(image, listing, screen);
  // Every instruction moves on, and decoding depends on its bytes alone.
  Position pos = 0;
  while (pos < size) {
    Position again = pos;
    const std::string text = decode_token(image, pos);
    require(!text.empty() && text.back() != ' ' && pos > again);
    require(decode_token(image, again) == text && again == pos);
  }
  require(decode_token(image, pos).empty());
  return 0;
}
