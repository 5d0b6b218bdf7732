// The targets of the listing's lines, found from the listing's bytes.
#include "driver/line_targets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decoder/decode_token.hpp"
#include "driver/listing.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

using testing::FakeListing;
using testing::FakeScreen;
using testing::hex_bytes;

// The listing of the program `hex`, fed in pieces of `piece` bytes.
std::vector<std::uint32_t> targets_of(std::string_view hex, std::size_t piece) {
  auto image = hex_bytes(hex);
  image.insert(image.begin(), 4, 0);
  FakeListing listing;
  FakeScreen screen;
  list_program(image, listing, screen);
  LineTargets targets;
  const std::string text = listing.text();
  for (std::size_t at = 0; at < text.size(); at += piece) {
    targets.feed(std::string_view(text).substr(at, piece));
  }
  return targets.words();
}

TEST(LineTargets, ProgramAddressesOfEachLine) {
  using Words = std::vector<std::uint32_t>;
  const struct {
    const char* bytes;
    Words words;
  } cases[] = {
      {"03 00 0A", {4, 1, 0x0a}},                               // GOTO
      {"04 12 34 05 00 0B", {4, 1, 0x1234, 7, 1, 0x0b}},        // IF NOT STACK THEN, GOSUB
      {"1B 00 0F 58 ab cd", {4, 1, 0x0f, 7, 1, 0xabcd}},        // LOOKTAB, LOOKTABBYTE
      {"08 01 01", {4, 0}},                                     // SYS: the machine's memory
      {"49 00 00 49 00 10", {4, 0, 7, 1, 0x10}},                // INTERRUPT OFF, INTERRUPT
      {"4A 02 12 34 4D 00 00 04", {4, 1, 0x1234, 8, 1, 0x04}},  // FORNEXT
      {"4E 00 04", {4, 1, 0x04}},                               // DBNZ
      {"1F 48 41 4C 4C 4F 00 FF 06", {4, 0, 11, 0, 12, 0}},     // PRINT, END, RETURN
      {"03", {4, 1, 0}},                                        // cut off: GOTO 0000
      {"", {}},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      EXPECT_EQ(targets_of(c.bytes, piece), c.words) << c.bytes << " in pieces of " << piece;
    }
  }
}

// Every instruction of the table, with every second byte (a sub-code where
// the token has them): the targets the listing gives are the address
// operands the decoder reads from the program itself.
TEST(LineTargets, EveryInstructionAsTheDecoderReadsIt) {
  for (unsigned token = 0; token < 256; ++token) {
    for (unsigned second = 0; second < 256; ++second) {
      const std::vector<std::uint8_t> image = {
          0,    0,    0,   0, static_cast<std::uint8_t>(token), static_cast<std::uint8_t>(second),
          0x12, 0x34, 0x56};
      const Instruction instruction = decode_instruction(image, 4);
      std::vector<std::uint32_t> expected = {4, 0};
      const Form& form = *instruction.form;
      for (std::size_t place = 0; place < form.operand_count; ++place) {
        const Marker marker = form.marker(place);
        const bool machine = form.piece(place).ends_with('h');
        const std::uint16_t value = instruction.values.at(place);
        if ((marker == Marker::address && !machine) ||
            (marker == Marker::address_or_off && value != 0)) {
          expected.push_back(value);
          ++expected[1];
        }
      }
      FakeListing listing;
      FakeScreen screen;
      list_program(std::span(image).first(std::min(instruction.end, image.size())), listing,
                   screen);
      LineTargets targets;
      targets.feed(listing.text());
      const std::vector<std::uint32_t> found(targets.words().begin(),
                                             targets.words().begin() + 2 + targets.words()[1]);
      EXPECT_EQ(found, expected) << "token " << token << ", then " << second;
    }
  }
}

}  // namespace
}  // namespace meldor
