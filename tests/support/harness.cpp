/*
 * Runs one program in a child process while the parent plays the controller on a pseudo-terminal
 * that stands in for the serial port. run_session makes a temporary folder and the port, prepares
 * both as the Session asks, and forks. It then loops until the child exits: it collects request
 * bytes, sends the replies that are due, types, and watches the time limit. Port and terminal
 * settings are read before the fork and after the exit, to be compared. With job control the child
 * becomes a small shell in run_as_job, which passes terminal modes back through a file in that
 * folder.
 */
#include "tests/support/harness.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace meldor::testing {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Throws with the text of errno, so it has to come straight after the call it judges.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// A file that cannot be opened reads as empty, which run_session relies on: "while-stopped" exists
// only after a run under job control.
std::string read_file(const std::filesystem::path& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
  }
  return bytes;
}

// Reads until nothing is left. The descriptor must be non-blocking, or the last read would wait
// for more; an error such as EAGAIN ends the loop just as end of file does.
void drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return;
    into.append(buffer, static_cast<std::size_t>(got));
  }
}

// The shell of a job-control session (in the forked child, on the terminal):
// runs the program as a job in the foreground and continues it after each
// stop; ends with the program's status.
[[noreturn]] void run_as_job(const std::string& program, char** argv, char** envp,
                             const std::vector<Resume>& resumes, bool in_background) {
  ::signal(SIGTTOU, SIG_IGN);
  termios shell_modes{};
  ::tcgetattr(0, &shell_modes);
  // Parent and child both set the process group and the foreground, since either may run first
  // after the fork. SIGTTOU is ignored meanwhile, because tcsetpgrp from a background group would
  // otherwise stop the caller.
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    if (!in_background) ::tcsetpgrp(0, ::getpid());
    ::signal(SIGTTOU, SIG_DFL);
    ::signal(SIGTTIN, SIG_DFL);  // a read from the background stops the job
    ::execve(program.c_str(), argv, envp);
    ::_exit(126);
  }
  ::setpgid(job, job);
  if (!in_background) ::tcsetpgrp(0, job);
  // The name is relative: the child has already changed to the session's folder, where run_session
  // reads the file after the exit.
  const int modes = ::open("while-stopped", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::size_t next = 0;
  for (;;) {
    int status = 0;
    // WUNTRACED makes waitpid return on a stop as well as on an end.
    if (::waitpid(job, &status, WUNTRACED) != job) ::_exit(125);
    if (!WIFSTOPPED(status)) {
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    ::tcsetpgrp(0, ::getpgrp());
    // The modes as the stopped program left them, noted before the shell's own are put back below.
    termios stopped{};
    ::tcgetattr(0, &stopped);
    [[maybe_unused]] const ssize_t w = ::write(modes, &stopped, sizeof stopped);
    ::tcsetattr(0, TCSANOW, &shell_modes);
    // No entry is left, so the job is killed. The next waitpid then reports the signal, and the
    // shell exits with 128 + 9 = 137.
    if (next == resumes.size()) {
      ::kill(-job, SIGKILL);
      continue;
    }
    const Resume resume = resumes[next++];
    ::usleep(static_cast<useconds_t>(resume.after * 1e6));
    // The terminal is handed over before SIGCONT, so that the job does not wake up while still in
    // the background.
    if (resume.foreground) ::tcsetpgrp(0, job);
    ::kill(-job, SIGCONT);
  }
}

// The progress of one reply. Several can be under way at once, as each request with a reply adds
// its own entry.
struct Sending {
  Clock::time_point start;  // when the first byte is due
  std::string bytes;
  double rate;
  std::size_t sent = 0;
  // Set for the reply to byte 03; hang_up_after counts the bytes of such replies alone.
  bool program_reply;
};

}  // namespace

// Compares field by field, as comparing the whole structs could also compare padding bytes.
bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// The master stays open for the object's life, because the slave's device goes away with it.
LockedPseudoTerminal::LockedPseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY)) {
  if (master_ >= 0 && ::grantpt(master_) == 0) {
    if (const char* name = ::ptsname(master_); name != nullptr) slave = name;
  }
}

LockedPseudoTerminal::~LockedPseudoTerminal() {
  if (master_ >= 0) ::close(master_);
}

bool can_run_as_another_user() { return ::geteuid() == 0; }

Outcome run_session(const std::string& program, const Session& session) {
  namespace fs = std::filesystem;
  // mkdtemp replaces the X's in place, so this must be a writable array.
  char folder_template[] = "/tmp/meldor-pty-XXXXXX";
  check(::mkdtemp(folder_template) != nullptr, "mkdtemp");
  const fs::path folder(folder_template);

  for (const auto& [name, bytes] : session.files) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }

  int port_master = -1;
  int port_slave = -1;
  // The parent keeps the slave open as well, so that it can still read the port's settings after
  // the program has closed it.
  check(::openpty(&port_master, &port_slave, nullptr, nullptr, nullptr) == 0, "openpty");
  const std::string port_device = ::ptsname(port_master);
  fs::create_symlink(port_device, folder / "COM1");
  if (!session.port_group.empty()) {
    const group* owner = ::getgrnam(session.port_group.c_str());
    check(owner != nullptr, "getgrnam");
    // mkdtemp makes the folder 0700; with 0755 the user nobody can enter it.
    check(::chown(port_device.c_str(), 0, owner->gr_gid) == 0 &&
              ::chmod(port_device.c_str(), 0660) == 0 && ::chmod(folder.c_str(), 0755) == 0,
          "hand the port to its group");
  }
  ::fcntl(port_master, F_SETFL, O_NONBLOCK);
  if (!session.stale_bytes.empty()) {
    check(::write(port_master, session.stale_bytes.data(), session.stale_bytes.size()) ==
              static_cast<ssize_t>(session.stale_bytes.size()),
          "leave bytes on the port");
    ::usleep(20000);     // until the line discipline has them
    // Echoed bytes come back on the master. They are drained here, or the loop below would take
    // them for requests of the program.
    std::string echoed;  // by the settings the port has before the run
    drain(port_master, echoed);
  }
  if (session.port_settings_of_another_program) {
    termios line{};
    ::tcgetattr(port_slave, &line);
    line.c_iflag |= IXON | IXOFF | IXANY | ICRNL;
    line.c_oflag |= OPOST | ONLCR;
    line.c_lflag |= ICANON | ECHO | ISIG | IEXTEN;
    // The character size is a field of several bits, so CSIZE is cleared before CS7 is set.
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CLOCAL);
    line.c_cflag |= CS7 | PARENB | CSTOPB | CRTSCTS;
    ::cfsetispeed(&line, B1200);
    ::cfsetospeed(&line, B1200);
    check(::tcsetattr(port_slave, TCSANOW, &line) == 0, "set the port as another program");
  }
  if (session.port_exclusive_before) {
    check(::ioctl(port_slave, TIOCEXCL) == 0, "take the port for exclusive use");
  }
  int holder = -1;
  if (session.port_held_open) {
    holder = ::open(port_device.c_str(), O_RDWR | O_NOCTTY);
    check(holder >= 0, "hold the port open");
  }
  if (session.port_in_use) {
    // The lock belongs to this open file, which the parent keeps. The child closing its inherited
    // copy does not release it.
    holder = ::open((folder / "COM1").c_str(), O_RDWR | O_NOCTTY);
    check(holder >= 0 && ::flock(holder, LOCK_EX) == 0, "lock the port");
  }

  int term_master = -1;
  int term_slave = -1;
  if (session.terminal) {
    check(::openpty(&term_master, &term_slave, nullptr, nullptr, nullptr) == 0, "openpty");
    termios settings{};
    ::tcgetattr(term_slave, &settings);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // what is written is what is read
    ::tcsetattr(term_slave, TCSANOW, &settings);
    ::fcntl(term_master, F_SETFL, O_NONBLOCK);
  }

  int pipe_ends[2] = {-1, -1};
  // The read end is closed before the fork, so no process holds it and a write to the pipe fails.
  if (session.listing_without_reader) {
    check(::pipe(pipe_ends) == 0, "pipe");
    ::close(pipe_ends[0]);
  }

  if (session.port_output_suspended) ::tcflow(port_slave, TCOOFF);

  Outcome outcome;
  outcome.port_device = port_device;
  if (session.terminal) ::tcgetattr(term_slave, &outcome.terminal_before);
  ::tcgetattr(port_slave, &outcome.port_before);

  const pid_t child = ::fork();
  check(child >= 0, "fork");
  if (child == 0) {
    if (::chdir(folder.c_str()) != 0) {
      ::_exit(126);  // the session's folder has gone: no run
    }
    ::setsid();
    const int out = ::open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("screen", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDONLY);
    // The child leads a new session without a terminal, so TIOCSCTTY can give it this one; keys
    // such as Ctrl-Z then become signals for the foreground job.
    if (session.terminal) {
      ::ioctl(term_slave, TIOCSCTTY, 0);
      ::dup2(term_slave, 0);
      ::dup2(term_slave, 2);
      ::dup2(session.listing_on_terminal ? term_slave : out, 1);
    } else {
      ::dup2(null, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
    }
    if (session.listing_without_reader) ::dup2(pipe_ends[1], 1);
    // Drops the inherited masters too. A copy of port_master left in the program would keep the
    // line up after the parent hangs up.
    for (int fd = 3; fd < 256; ++fd) ::close(fd);
    if (!session.port_group.empty()) {
      constexpr uid_t nobody = 65534;
      // The order matters: after setuid the process may no longer change its groups.
      if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
        ::_exit(125);
      }
    }
    std::vector<std::string> words = session.wrapper;
    words.push_back(program);
    words.insert(words.end(), session.arguments.begin(), session.arguments.end());
    std::vector<char*> argv;
    // argv points into words, which must not change from here on. With the wrapper
    // {"/usr/bin/time"} and the arguments {"1"}, it holds that path, the program and "1".
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // This is the whole environment; nothing is inherited from the test process.
    std::vector<std::string> variables = {"LC_ALL=" + session.locale};
    if (session.environment.count("TERM") == 0) variables.emplace_back("TERM=xterm");
    for (const auto& [name, value] : session.environment) variables.push_back(name + "=" + value);
    for (const std::string& name : session.port_variables) {
      variables.push_back(name + "=" + port_device);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    // run_as_job does not return, so the execve below serves runs without job control.
    if (session.terminal && (!session.resumes.empty() || session.in_background)) {
      run_as_job(words.front(), argv.data(), envp.data(), session.resumes, session.in_background);
    }
    ::execve(words.front().c_str(), argv.data(), envp.data());
    ::_exit(126);
  }

  if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);

  const Clock::time_point started = Clock::now();
  std::optional<Clock::time_point> first_request;
  std::optional<Clock::time_point> program_request;
  std::vector<Sending> sending;
  std::vector<bool> typed(session.typing.size(), false);
  std::size_t program_bytes_sent = 0;
  bool hung_up = false;
  bool signalled = false;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (seconds_since(started) > session.time_limit) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
    // poll skips negative descriptors, which covers a port that has hung up and a run without a
    // terminal. The limit of 2 ms keeps paced replies and timed events moving when nothing
    // arrives.
    pollfd watch[2] = {{hung_up ? -1 : port_master, POLLIN, 0}, {term_master, POLLIN, 0}};
    ::poll(watch, 2, 2);
    if (!hung_up) {
      std::string requests;
      drain(port_master, requests);
      for (const char request : requests) {
        // The settings are taken before any reply goes out, while the program is still waiting for
        // its answer.
        if (!first_request) {
          first_request = Clock::now();
          ::tcgetattr(port_slave, &outcome.port_at_first_request);
        }
        if (request == '\x03' && !program_request) program_request = Clock::now();
        outcome.requests += request;
        const auto reply = session.replies.find(request);
        if (reply != session.replies.end()) {
          sending.push_back({Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(reply->second.delay)),
                             reply->second.bytes, reply->second.bytes_per_second, 0,
                             request == '\x03'});
        }
      }
      for (Sending& s : sending) {
        if (Clock::now() < s.start || s.sent == s.bytes.size()) continue;
        std::size_t due = s.bytes.size();
        if (s.rate > 0) {
          // The extra 1 makes the first byte due at the start itself. At 100 bytes per second,
          // 0.025 s after the start, 2 + 1 = 3 bytes are due.
          due = std::min(due, static_cast<std::size_t>(seconds_since(s.start) * s.rate) + 1);
        }
        if (s.program_reply && session.hang_up_after >= 0) {
          due = std::min(due, static_cast<std::size_t>(session.hang_up_after));
        }
        if (due > s.sent) {
          // The master is non-blocking and may take fewer bytes than offered; the rest goes out on
          // a later turn.
          const ssize_t written = ::write(port_master, s.bytes.data() + s.sent, due - s.sent);
          if (written > 0) {
            s.sent += static_cast<std::size_t>(written);
            if (s.program_reply) program_bytes_sent += static_cast<std::size_t>(written);
          }
        }
        // With hang_up_after at 10 and a reply of 40 bytes, the cap above stops the sending at 10
        // and the line drops in the same turn. The descriptors become -1 so that the final steps
        // skip them.
        if (s.program_reply && session.hang_up_after >= 0 &&
            program_bytes_sent >= static_cast<std::size_t>(session.hang_up_after)) {
          ::close(port_master);
          ::close(port_slave);
          if (holder >= 0) ::close(holder);
          port_master = port_slave = holder = -1;
          hung_up = true;
          break;
        }
      }
    }
    if (session.signal != 0 && !signalled && first_request &&
        seconds_since(*first_request) >= session.signal_at) {
      ::kill(child, session.signal);
      signalled = true;
    }
    if (session.terminal) {
      // Emptied on each turn, so that the program does not block on a full terminal.
      drain(term_master, outcome.screen);
      for (std::size_t i = 0; i < session.typing.size(); ++i) {
        // Empty until the first request unless typing is timed from the start, so nothing is typed
        // before then.
        const std::optional<Clock::time_point> from =
            session.type_from_start ? std::optional<Clock::time_point>(started) : first_request;
        if (!typed[i] && from &&
            std::chrono::duration<double>(Clock::now() - *from).count() >= session.typing[i].at) {
          [[maybe_unused]] const ssize_t w =
              ::write(term_master, session.typing[i].bytes.data(), session.typing[i].bytes.size());
          typed[i] = true;
        }
      }
    }
  }
  const Clock::time_point ended = Clock::now();
  // A program ended by SIGTERM (15) gives 143; one killed at the time limit gives 137.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.start_to_exit = std::chrono::duration<double>(ended - started).count();
  // Without a request the time keeps its default of 0.
  if (first_request) {
    outcome.first_request_to_exit = std::chrono::duration<double>(ended - *first_request).count();
  }
  if (program_request) {
    outcome.program_request_to_exit =
        std::chrono::duration<double>(ended - *program_request).count();
  }

  if (session.terminal) {
    // Fetches what the program wrote between the last turn and its exit, before the terminal is
    // closed.
    drain(term_master, outcome.screen);
    ::tcgetattr(term_slave, &outcome.terminal_after);
    ::close(term_master);
    ::close(term_slave);
  } else {
    outcome.screen = read_file(folder / "screen");
  }
  if (!session.listing_on_terminal) outcome.listing = read_file(folder / "stdout");
  const std::string stopped = read_file(folder / "while-stopped");
  // The file is a row of raw termios records, one for each stop, in order.
  for (std::size_t at = 0; at + sizeof(termios) <= stopped.size(); at += sizeof(termios)) {
    termios modes{};
    std::memcpy(&modes, stopped.data() + at, sizeof modes);
    outcome.terminal_while_stopped.push_back(modes);
  }
  // After a hang-up the slave is closed, and port_after stays zeroed.
  if (port_slave >= 0) {
    ::tcgetattr(port_slave, &outcome.port_after);
    int exclusive = 0;
    ::ioctl(port_slave, TIOCGEXCL, &exclusive);
    outcome.port_exclusive_after = exclusive != 0;
    if (session.port_held_open) {
      // Tried while the holder still has the port open, so an exclusive mark left behind can make
      // this open fail for a user other than root.
      const int again = ::open(port_device.c_str(), O_RDWR | O_NOCTTY);
      outcome.reopened = again >= 0;
      if (again >= 0) ::close(again);
    }
    ::close(port_slave);
  }
  if (port_master >= 0) ::close(port_master);
  if (holder >= 0) ::close(holder);
  fs::remove_all(folder);
  return outcome;
}

}  // namespace meldor::testing
