// The entry of meldor-as on Windows: the arguments as the system keeps them,
// one run, the wait for a key on a console of its own, and its end.
#include <exception>
#include <string>

#include "driver/assembler_run.hpp"
#include "hosts/windows/arguments.hpp"
#include "hosts/windows/output_files.hpp"
#include "hosts/windows/windows_host.hpp"

namespace {

int run(meldor::WindowsHost& windows) {
  meldor::Host& host = windows.host();
  meldor::WindowsOutputFiles outputs;
  meldor::AssemblerHost assembler{host.screen, host.listing, host.files, outputs,
                                  meldor::NameStyle::dos};
  try {
    return meldor::run_meldor_as(meldor::command_line_arguments(), assembler);
  } catch (const meldor::ListingReaderGone&) {
    // Nobody reads the help any more: the run ends without a message.
    return 1;
  } catch (const meldor::HostFailure& failure) {
    return meldor::report_meldor_as_failure(host.screen, failure.what());
  } catch (const std::exception& failure) {
    return meldor::report_meldor_as_failure(host.screen,
                                            std::string("interner Fehler: ") + failure.what());
  } catch (...) {
    return meldor::report_meldor_as_failure(host.screen, "interner Fehler");
  }
}

}  // namespace

int main() {
  meldor::WindowsHost windows;
  const int status = run(windows);
  windows.keep_own_console_until_a_key();
  windows.end(status);
}
