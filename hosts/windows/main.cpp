// The program's entry on Windows: the command-line tail as the system keeps
// it, one run, and its end.
#include <exception>
#include <string>

#include "driver/file_names.hpp"
#include "driver/run.hpp"
#include "hosts/windows/windows_host.hpp"

namespace {

int run(meldor::WindowsHost& windows) {
  windows.report_unknown_status_style();
  try {
    return meldor::run_meldor(meldor::argument_text(meldor::WindowsHost::command_line_tail()),
                              windows.host());
  } catch (const meldor::ListingReaderGone&) {
    // Nobody reads the listing any more (a pipe into a program that has
    // stopped reading): the run ends without a message, not successfully.
    return 1;
  } catch (const meldor::HostFailure& failure) {
    windows.report_failure(failure.what(), failure.advice());
    return 1;
  } catch (const std::exception& failure) {
    // Caught here, so that the port and the cursor are put back on the way
    // out.
    windows.report_failure(std::string("interner Fehler: ") + failure.what());
    return 1;
  } catch (...) {
    windows.report_failure("interner Fehler");
    return 1;
  }
}

}  // namespace

int main() {
  meldor::WindowsHost windows;
  const int status = run(windows);
  windows.keep_own_console_until_a_key();
  windows.end(status);
}
