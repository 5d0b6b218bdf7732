/*
 * Forks a program, collects what it writes to standard output and reduces its end to one status
 * number. The output goes either into a temporary file, read back after the child has ended, or
 * into a full non-blocking pipe, drained once the child has ended or waits in poll. Both ways
 * share start_listing, read_all and status_of.
 */
#include "tests/support/processes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <fstream>

namespace meldor::testing {

namespace {

std::string read_all(int fd) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      // An error other than EINTR ends the reading like end of file does, with the bytes so far.
      return bytes;
    }
  }
}

// Starts the program on `file` with standard output `out`, standard input
// and error /dev/null, under LC_ALL=C.
pid_t start_listing(const std::string& program, const std::string& file, int out) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out, 1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 2);
    for (int fd = 3; fd < 256; ++fd) ::close(fd);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), nullptr};
    char locale[] = "LC_ALL=C";
    // If execve returns, it has failed, and the child ends with 126.
    char* envp[] = {locale, nullptr};
    ::execve(program.c_str(), argv, envp);
    ::_exit(126);
  }
  return child;
}

int status_of(int wait_status) {
  // Exit code 3 gives 3; death by signal 9 gives 137.
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// Whether process `pid` sits in the poll system call.
bool waits_in_poll(pid_t pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  // A running process shows a word here, not a number; the extraction then fails and leaves 0.
  syscall >> number;
  return number == SYS_poll || number == SYS_ppoll;
}

}  // namespace

std::string run_into_file(const std::string& program, const std::string& file, int& status) {
  char name[] = "/tmp/meldor-listing-XXXXXX";
  const int out = ::mkstemp(name);
  int wait_status = 0;
  ::waitpid(start_listing(program, file, out), &wait_status, 0);
  status = status_of(wait_status);
  ::lseek(out, 0, SEEK_SET);
  // The child's output shares this file offset, so without the rewind the read would start behind
  // the listing.
  std::string listing = read_all(out);
  ::close(out);
  ::unlink(name);
  return listing;
}

FullPipeRun run_into_full_nonblocking_pipe(const std::string& program, const std::string& file) {
  FullPipeRun run;
  int ends[2];
  if (::pipe(ends) != 0) return run;
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  std::size_t filler = 0;
  const std::string block(4096, 'f');
  // A full pipe makes the non-blocking write fail, which ends the loop; `filler` counts the bytes
  // really taken.
  for (;;) {
    const ssize_t written = ::write(ends[1], block.data(), block.size());
    if (written <= 0) break;
    filler += static_cast<std::size_t>(written);
  }
  const pid_t child = start_listing(program, file, ends[1]);
  ::close(ends[1]);
  // The parent's write end had to be closed first: while it is open, read_all would see no end of
  // file.
  int wait_status = 0;
  bool ended = false;
  while (!(ended = ::waitpid(child, &wait_status, WNOHANG) == child) && !waits_in_poll(child)) {
    ::usleep(1000);
  }
  const std::string got = read_all(ends[0]);
  ::close(ends[0]);
  // A child already reaped in the loop must not be waited for again.
  if (!ended) ::waitpid(child, &wait_status, 0);
  run.status = status_of(wait_status);
  run.filler_intact = got.compare(0, filler, std::string(filler, 'f')) == 0;
  run.listing = got.size() > filler ? got.substr(filler) : std::string();
  return run;
}

bool make_fifo(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

}  // namespace meldor::testing
