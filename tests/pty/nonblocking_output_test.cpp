// A listing into a standard output inherited in non-blocking mode: the
// program waits until the pipe takes more, and nothing is lost or doubled.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/processes.hpp"

namespace meldor::testing {
namespace {

TEST(NonBlockingOutput, FullPipeIsWaitedForAndNothingLostOrDoubled) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "meldor-nonblock";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "BIG.BIN").string();
  {
    std::ofstream big(file, std::ios::binary);
    big << std::string(4, '\0');
    for (int i = 0; i < 32767; ++i) big << static_cast<char>(i % 90);
  }
  int status = -1;
  const std::string expected = run_into_file(MELDOR_PROGRAM, file, status);
  ASSERT_EQ(status, 0);
  ASSERT_GT(expected.size(), std::size_t{200000});  // far more than a pipe holds

  const FullPipeRun run = run_into_full_nonblocking_pipe(MELDOR_PROGRAM, file);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.filler_intact);
  EXPECT_TRUE(run.listing == expected) << run.listing.size() << " of " << expected.size();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace meldor::testing
