// Peak memory and time to the message of an upload whose line never falls
// silent, against an upload that gets no answer at all. Each run is measured
// by /usr/bin/time (maximum resident set size) against a played controller.
//
//   flood_bench PROGRAM   (PROGRAM: the build with test ports)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/harness.hpp"

namespace {

using meldor::testing::Reply;
using meldor::testing::Session;

constexpr double line_speed = 960;          // bytes per second at 9600 baud
const std::string endless(4'000'000, '1');  // longer than any run lasts

struct Case {
  const char* what;
  Session session;
  bool from_program_request;
};

Session with(Reply identification, std::optional<Reply> program = std::nullopt) {
  Session session;
  session.replies['\x01'] = std::move(identification);
  if (program) session.replies['\x03'] = std::move(*program);
  session.time_limit = 200;
  return session;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: flood_bench PROGRAM\n");
    return 2;
  }
  const std::string program = std::filesystem::absolute(argv[1]).string();
  const std::string rss_file =
      (std::filesystem::temp_directory_path() / "meldor-flood-rss").string();
  const Reply id = {0.05, "CCTRL-BASIC\r", 0};
  std::vector<Case> cases = {
      {"no answer", with({0.05, "", 0}), false},
      {"identification, endless at 9600 baud", with({0.05, "CCTRL-BASIC" + endless, line_speed}),
       false},
      {"identification, endless at pty speed", with({0.05, "CCTRL-BASIC" + endless, 0}), false},
      {"program, count 65532 then endless at pty speed",
       with(id, Reply{0.05, "65532\r" + endless, 0}), true},
      {"program, count line of endless digits at pty speed", with(id, Reply{0.05, endless, 0}),
       true},
      {"program, count 70000 then bytes at 9600 baud",
       with(id, Reply{0.05, "70000\r" + endless, line_speed}), true},
  };
  std::printf("%-52s %10s %10s %7s  %s\n", "line", "peak KiB", "seconds", "status", "last line");
  for (Case& c : cases) {
    c.session.wrapper = {"/usr/bin/time", "-f", "%M", "-o", rss_file};
    const auto outcome = meldor::testing::run_session(program, c.session);
    std::ifstream rss(rss_file);
    long kib = -1;
    rss >> kib;
    std::string last = outcome.screen.substr(0, outcome.screen.size() - 1);
    last = last.substr(last.find_last_of('\n') + 1);
    const double seconds =
        c.from_program_request ? outcome.program_request_to_exit : outcome.first_request_to_exit;
    std::printf("%-52s %10ld %10.2f %7d  %s\n", c.what, kib, seconds, outcome.status, last.c_str());
  }
  std::filesystem::remove(rss_file);
  return 0;
}
