// The entry of meldor-as: the POSIX host, one run, and its end.
#include <exception>
#include <string>
#include <vector>

#include "driver/assembler_run.hpp"
#include "hosts/posix/output_files.hpp"
#include "hosts/posix/posix_host.hpp"

// Passes the POSIX host's screen, listing and files, together with the output files, to the
// assembler run, and turns whatever it throws into an end of the process.
int main(int argc, char** argv) {
  // Stands outside the try block because the handlers still need its screen.
  meldor::PosixHost posix;
  meldor::Host& host = posix.host();
  meldor::PosixOutputFiles outputs;
  meldor::AssemblerHost assembler{host.screen, host.listing, host.files, outputs,
                                  meldor::NameStyle::posix};
  try {
    // Skips the program name; with argc 0 there is none, and argv + 1 would start behind the end
    // of the range.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return meldor::run_meldor_as(arguments, assembler);
  } catch (const meldor::ListingReaderGone&) {
    posix.end_quietly_without_reader();
  } catch (const meldor::HostFailure& failure) {
    return meldor::report_meldor_as_failure(host.screen, failure.what());
  } catch (const std::exception& failure) {
    return meldor::report_meldor_as_failure(host.screen,
                                            std::string("interner Fehler: ") + failure.what());
  } catch (...) {
    return meldor::report_meldor_as_failure(host.screen, "interner Fehler");
  }
}
