// Runs the decoder's cases kept as data: each line holds the bytes of an
// image from a token byte on, the bytes the instruction takes, and its text,
// separated by " | ". Lines that begin with # and empty lines are kept as
// they are.
//
//   meldor_decode_cases FILE...
//
// Prints each line whose two right columns differ from what the decoder
// gives, and fails then. With MELDOR_REBASE=1 it rewrites those columns
// instead; review the diff before committing it.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "decoder/decode_token.hpp"

namespace {

constexpr std::string_view separator = " | ";

std::vector<std::uint8_t> hex_bytes(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  std::istringstream in{std::string(hex)};
  std::string pair;
  while (in >> pair) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
  }
  return bytes;
}

// The line as the decoder has it: the bytes column as written, then the
// bytes taken and the text.
std::string decoded_line(const std::string& line) {
  const std::string bytes_column = line.substr(0, line.find(separator));
  const auto image = hex_bytes(bytes_column);
  meldor::Position pos = 0;
  const std::string text = meldor::decode_token(image, pos);
  return bytes_column + std::string(separator) + std::to_string(pos) + std::string(separator) +
         text;
}

// Checks or rewrites one file; returns the number of lines that differ.
int run_file(const std::string& path, bool rebase) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << path << ": cannot be read\n";
    return 1;
  }
  std::vector<std::string> lines;
  int differing = 0;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line[0] != '#') {
      const std::string decoded = decoded_line(line);
      if (decoded != line) {
        ++differing;
        std::cerr << path << ":" << number << ":\n  expected " << line << "\n  decoded  " << decoded
                  << "\n";
        line = decoded;
      }
    }
    lines.push_back(line);
  }
  if (rebase && differing > 0) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) {
      out << line << '\n';
    }
    std::cerr << path << ": " << differing << " lines rewritten\n";
    return 0;
  }
  return differing;
}

}  // namespace

int main(int argc, char** argv) {
  const char* rebase = std::getenv("MELDOR_REBASE");
  const bool rebasing = rebase != nullptr && std::string(rebase) == "1";
  int differing = 0;
  for (int i = 1; i < argc; ++i) {
    differing += run_file(argv[i], rebasing);
  }
  return differing == 0 ? 0 : 1;
}
