// The time from the program request to the end of the listing, for a reply
// paced at the speed of the line (960 bytes a second at 9600 baud), against
// the floor: the reply's delay, its line time and the 0.75 s of silence that
// end it. The difference is what the upload itself adds.
//
//   upload_bench PROGRAM [SIZES...]   (PROGRAM: the build with test ports)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/harness.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: upload_bench PROGRAM [SIZES...]\n");
    return 2;
  }
  const std::string program = std::filesystem::absolute(argv[1]).string();
  std::vector<std::size_t> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {0, 960, 4800, 9600};

  constexpr double line_speed = 960;
  constexpr double delay = 0.05;
  constexpr double silence = 0.75;
  std::printf("%8s %10s %10s %10s %8s\n", "bytes", "floor s", "measured s", "added s", "status");
  int failures = 0;
  for (const std::size_t size : sizes) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(i % 7 == 0 ? 0xFF : i % 90);
    meldor::testing::Session session;
    session.replies['\x01'] = {delay, "CCTRL-BASIC\r", 0};
    const std::string reply = std::to_string(size) + "\r" + bytes;
    session.replies['\x03'] = {delay, reply, line_speed};
    session.time_limit = 60 + static_cast<double>(size) / line_speed;
    const meldor::testing::Outcome outcome = meldor::testing::run_session(program, session);
    const double floor = delay + static_cast<double>(reply.size()) / line_speed + silence;
    const double added = outcome.program_request_to_exit - floor;
    std::printf("%8zu %10.3f %10.3f %10.3f %8d\n", size, floor, outcome.program_request_to_exit,
                added, outcome.status);
    if (outcome.status != 0) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
