// The program run as a plain process, and file-system objects that the
// standard library cannot make.
#pragma once

#include <string>

namespace meldor::testing {

// A listing run whose standard output is a pipe inherited in non-blocking
// mode and full before the program starts; its reader comes only once the
// program has met the full pipe (it has ended, or waits in poll).
struct FullPipeRun {
  int status = -1;             // exit status, or 128 + signal
  bool filler_intact = false;  // the bytes that filled the pipe came back first
  std::string listing;         // what came behind them
};
FullPipeRun run_into_full_nonblocking_pipe(const std::string& program, const std::string& file);

// The listing of `file` with standard output a plain file; sets `status`.
std::string run_into_file(const std::string& program, const std::string& file, int& status);

// Makes a FIFO at `path`; false when that fails.
bool make_fifo(const std::string& path);

}  // namespace meldor::testing
