// Writes a program image (a BIN file: four zero bytes, then the program) of
// realistic_program.hpp.
//
//   make_program SIZE [SEED] >PROG.BIN
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/realistic_program.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: make_program SIZE [SEED] >PROG.BIN\n", stderr);
    return 2;
  }
  const std::vector<std::uint8_t> program = meldor::bench::realistic_program(
      std::strtoul(argv[1], nullptr, 10), argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
  std::vector<std::uint8_t> file(4, 0);
  file.insert(file.end(), program.begin(), program.end());
  return std::fwrite(file.data(), 1, file.size(), stdout) == file.size() ? 0 : 1;
}
