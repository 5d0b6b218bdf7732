// A program of the token mix of real programs whose operands are drawn
// widely, so that lines seldom repeat: what a user lists, unlike the demo
// program repeated. Tokens are drawn by how often each occurs in real DAT
// files; the decoder says how long each instruction is and where its inline
// text lies. Operand bytes are drawn evenly from 0 to 255, a sub-code from
// those with a row of their own, an inline text as 1 to 24 characters,
// mostly printable. The same size and seed give the same bytes on every
// machine.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "decoder/decode_token.hpp"

namespace meldor::bench {

// How many times each token value occurs among the instructions of the DAT
// files of 38 real programs (fills of more than eight NOPs left out).
struct TokenWeight {
  std::uint8_t token;
  std::uint16_t weight;
};
inline constexpr TokenWeight token_weights[] = {
    {0, 467},  {1, 94},   {2, 527},  {3, 637},  {4, 310},   {5, 333},  {6, 116},  {7, 5},
    {8, 51},   {9, 4},    {10, 29},  {11, 7},   {12, 17},   {13, 85},  {14, 40},  {15, 3},
    {16, 30},  {17, 3},   {18, 1},   {19, 1},   {20, 1207}, {21, 49},  {22, 314}, {23, 142},
    {24, 50},  {25, 371}, {26, 142}, {27, 33},  {28, 120},  {29, 92},  {30, 71},  {31, 307},
    {32, 171}, {33, 25},  {34, 81},  {35, 8},   {36, 2},    {37, 2},   {38, 3},   {39, 1},
    {40, 28},  {41, 89},  {42, 3},   {43, 30},  {44, 4},    {45, 23},  {46, 10},  {47, 15},
    {48, 16},  {49, 4},   {50, 12},  {51, 93},  {52, 36},   {53, 13},  {54, 33},  {55, 21},
    {56, 15},  {57, 24},  {58, 5},   {59, 2},   {60, 24},   {61, 8},   {62, 17},  {63, 24},
    {64, 159}, {65, 19},  {66, 1},   {68, 7},   {69, 1},    {70, 35},  {71, 4},   {72, 6},
    {73, 10},  {74, 41},  {75, 10},  {76, 41},  {77, 13},   {78, 5},   {79, 1},   {80, 25},
    {81, 11},  {82, 11},  {83, 8},   {84, 4},   {85, 11},   {86, 1},   {87, 2},   {88, 4},
    {89, 1},   {90, 4},   {94, 1},   {95, 1},   {97, 11},   {98, 1},   {99, 3},   {100, 12},
    {101, 21}, {102, 21}, {103, 6},  {104, 4},  {105, 8},   {106, 3},  {107, 1},  {108, 9},
    {109, 2},  {110, 13}, {111, 16}, {112, 6},  {113, 1},   {114, 9},  {115, 7},  {116, 13},
    {117, 12}, {118, 1},  {119, 1},  {120, 1},  {122, 1},   {123, 17}, {124, 2},  {125, 1},
    {126, 6},  {127, 24}, {128, 4},  {129, 1},  {130, 1},   {132, 4},  {133, 1},  {134, 7},
    {137, 1},  {138, 1},  {139, 1},  {140, 1},  {142, 10},  {143, 1},  {144, 2},  {145, 1},
    {147, 1},  {148, 1},  {149, 1},  {150, 2},  {152, 4},   {153, 1},  {154, 1},  {155, 1},
    {156, 4},  {158, 1},  {159, 9},  {160, 1},  {162, 1},   {163, 1},  {164, 1},  {165, 1},
    {167, 1},  {168, 3},  {169, 2},  {170, 30}, {173, 4},   {174, 1},  {175, 1},  {176, 9},
    {177, 1},  {178, 1},  {179, 19}, {180, 1},  {183, 3},   {184, 1},  {185, 1},  {187, 1},
    {188, 1},  {189, 9},  {190, 24}, {192, 1},  {193, 4},   {194, 1},  {196, 6},  {198, 2},
    {199, 1},  {200, 2},  {202, 1},  {203, 1},  {204, 1},   {205, 1},  {206, 48}, {207, 1},
    {208, 1},  {209, 1},  {210, 1},  {211, 1},  {212, 1},   {213, 48}, {214, 4},  {215, 1},
    {217, 1},  {218, 1},  {219, 1},  {220, 1},  {222, 9},   {223, 1},  {224, 2},  {225, 1},
    {226, 7},  {228, 1},  {229, 1},  {230, 1},  {232, 2},   {233, 2},  {234, 1},  {235, 4},
    {237, 1},  {238, 1},  {239, 44}, {240, 2},  {242, 1},   {243, 1},  {244, 4},  {245, 1},
    {247, 44}, {248, 3},  {249, 1},  {250, 1},  {251, 12},  {252, 3},  {253, 12}, {254, 7},
    {255, 72},
};

// The instruction at position 4 of `head` followed by `fill` bytes 'A' and a
// zero byte.
inline Instruction probe(const std::vector<std::uint8_t>& head, std::size_t fill,
                         std::vector<std::uint8_t>& image) {
  image.assign(4 + head.size() + fill + 1, 'A');
  std::fill_n(image.begin(), 4, 0);
  std::copy(head.begin(), head.end(), image.begin() + 4);
  image.back() = 0;
  return meldor::decode_instruction(image, 4);
}

// How an instruction of one token (and sub-code) is laid out: its bytes
// behind those that choose it, and where among them its inline text lies.
struct Layout {
  std::size_t operand_bytes = 0;           // without the text and its zero byte
  std::optional<std::size_t> text_offset;  // within the operand bytes
};

inline Layout layout_of(const std::vector<std::uint8_t>& head) {
  std::vector<std::uint8_t> image;
  const Instruction short_fill = probe(head, 40, image);
  const std::size_t short_length = short_fill.length();
  const std::size_t text_start =
      short_fill.text.empty()
          ? 0
          : static_cast<std::size_t>(short_fill.text.data() - image.data()) - 4 - head.size();
  Layout layout;
  if (probe(head, 50, image).length() == short_length) {
    layout.operand_bytes = short_length - head.size();  // no text: the fill does not count
  } else {
    layout.text_offset = text_start;
    layout.operand_bytes = short_length - head.size() - 41;
  }
  return layout;
}

// The sub-codes of `token` that have a row of their own: those whose text
// differs from that of the token itself. None for a token without them.
inline std::vector<std::uint8_t> sub_codes_of(std::uint8_t token) {
  std::vector<std::uint8_t> image;
  const meldor::Form* const own = probe({token, 0}, 8, image).form;
  std::vector<std::uint8_t> sub_codes;
  for (unsigned sub_code = 1; sub_code < 256; ++sub_code) {
    if (probe({token, static_cast<std::uint8_t>(sub_code)}, 8, image).form != own) {
      sub_codes.push_back(static_cast<std::uint8_t>(sub_code));
    }
  }
  return sub_codes;
}

// The program's `size` bytes (without the four zero bytes in front).
inline std::vector<std::uint8_t> realistic_program(std::size_t size, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  // Below `bound`; the raw numbers of mt19937_64 are the same everywhere,
  // unlike the standard distributions.
  const auto below = [&random](std::uint64_t bound) { return random() % bound; };

  std::uint64_t total_weight = 0;
  for (const TokenWeight& entry : token_weights) {
    total_weight += entry.weight;
  }
  std::array<std::vector<std::uint8_t>, 256> sub_codes;
  for (unsigned token = 0; token < 256; ++token) {
    sub_codes.at(token) = sub_codes_of(static_cast<std::uint8_t>(token));
  }

  // Instructions while they fit, one byte left for the END (token 255) that
  // closes every program; a gap left by one that did not fit holds NOPs.
  std::vector<std::uint8_t> program;
  while (program.size() + 1 < size) {
    std::uint64_t pick = below(total_weight);
    std::uint8_t token = 0;
    for (const TokenWeight& entry : token_weights) {
      if (pick < entry.weight) {
        token = entry.token;
        break;
      }
      pick -= entry.weight;
    }
    std::vector<std::uint8_t> instruction{token};
    const std::vector<std::uint8_t>& subs = sub_codes.at(token);
    if (!subs.empty()) {
      instruction.push_back(subs.at(below(subs.size())));
    }
    const Layout layout = layout_of(instruction);
    for (std::size_t i = 0; i <= layout.operand_bytes; ++i) {
      if (layout.text_offset == i) {
        // Mostly printable characters, some line ends, a few of code page
        // 437's upper half; then the zero byte that ends the text.
        const std::uint64_t length = 1 + below(24);
        for (std::uint64_t c = 0; c < length; ++c) {
          const std::uint64_t kind = below(20);
          instruction.push_back(static_cast<std::uint8_t>(
              kind == 0 ? 128 + below(128) : (kind < 3 ? (kind == 1 ? 13 : 10) : 32 + below(95))));
        }
        instruction.push_back(0);
      }
      if (i < layout.operand_bytes) {
        instruction.push_back(static_cast<std::uint8_t>(below(256)));
      }
    }
    if (program.size() + instruction.size() + 1 > size) {
      program.resize(size - 1, 0);
      break;
    }
    program.insert(program.end(), instruction.begin(), instruction.end());
  }
  program.push_back(255);
  program.resize(size);

  return program;
}

}  // namespace meldor::bench
