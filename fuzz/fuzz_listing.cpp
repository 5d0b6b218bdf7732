// The decoder and the listing loop on any image.
#include <algorithm>
#include <string>
#include <vector>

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

  // Behind its address, each line is that of its instruction's bytes
  // listed alone (the listing copies the lines of instructions seen before).
  TextListing whole;
  list_program(image, whole, screen);
  std::string expected;
  for (Position at = 4; at < size;) {
    const Position end = decode_instruction(image, at).end;
    std::vector<std::uint8_t> alone(4, 0);
    alone.insert(alone.end(), data + at, data + std::min<Position>(end, size));
    TextListing line;
    list_program(alone, line, screen);
    static constexpr char hex[] = "0123456789abcdef";
    for (const unsigned shift : {12U, 8U, 4U, 0U}) expected += hex[(at >> shift) & 15U];
    expected += line.text.substr(4);
    at = end;
  }
  require(whole.text == expected);
  return 0;
}
