// A listing into a standard output inherited in non-blocking mode: the
// program waits until the pipe takes more, and nothing is lost or doubled.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string read_all(int fd) {
  std::string bytes;
  char buffer[65536];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (got > 0) bytes.append(buffer, static_cast<std::size_t>(got));
    if (got < 0 && errno != EINTR) break;
  }
  return bytes;
}

// Whether process `pid` sits in the poll system call.
bool waits_in_poll(pid_t pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  syscall >> number;
  return number == SYS_poll || number == SYS_ppoll;
}

// Runs the program on `file` with standard output going to `out`; returns
// its exit status (128 + signal when killed).
int run_listing(const std::string& file, int out, pid_t* started = nullptr) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out, 1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 2);
    char* argv[] = {const_cast<char*>(MELDOR_PROGRAM), const_cast<char*>(file.c_str()), nullptr};
    char locale[] = "LC_ALL=C";
    char* envp[] = {locale, nullptr};
    ::execve(MELDOR_PROGRAM, argv, envp);
    ::_exit(126);
  }
  if (started != nullptr) {
    *started = child;
    return 0;
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(NonBlockingOutput, FullPipeIsWaitedForAndNothingLostOrDoubled) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "meldor-nonblock";
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "BIG.BIN").string();
  {
    std::ofstream big(file, std::ios::binary);
    big << std::string(4, '\0');
    for (int i = 0; i < 32767; ++i) big << static_cast<char>(i % 90);
  }
  const std::string expected_path = (folder / "listing").string();
  const int expected_fd = ::open(expected_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_EQ(run_listing(file, expected_fd), 0);
  ::close(expected_fd);
  const int expected_in = ::open(expected_path.c_str(), O_RDONLY);
  const std::string expected = read_all(expected_in);
  ::close(expected_in);
  ASSERT_GT(expected.size(), std::size_t{200000});  // far more than a pipe holds

  // The pipe is full before the program starts: its first write cannot
  // proceed, whenever the reader comes.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ASSERT_EQ(::fcntl(pipe_ends[1], F_SETFL, O_NONBLOCK), 0);
  std::size_t filler = 0;
  const std::string block(4096, 'f');
  for (;;) {
    const ssize_t written = ::write(pipe_ends[1], block.data(), block.size());
    if (written <= 0) break;
    filler += static_cast<std::size_t>(written);
  }
  ASSERT_EQ(errno, EAGAIN);
  pid_t child = 0;
  run_listing(file, pipe_ends[1], &child);
  ::close(pipe_ends[1]);
  // The reader comes only once the program has met the full pipe: it has
  // ended, or it waits in poll for the pipe to take more.
  int status = 0;
  bool ended = false;
  while (!(ended = ::waitpid(child, &status, WNOHANG) == child) && !waits_in_poll(child)) {
    ::usleep(1000);
  }
  const std::string got = read_all(pipe_ends[0]);
  ::close(pipe_ends[0]);
  if (!ended) ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(got.substr(0, filler), std::string(filler, 'f'));
  EXPECT_TRUE(got.substr(filler) == expected) << got.size() - filler << " of " << expected.size();
  std::filesystem::remove_all(folder);
}

}  // namespace
