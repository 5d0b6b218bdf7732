// The program's entry: the POSIX host, one run, and its end.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "driver/file_names.hpp"
#include "driver/run.hpp"
#include "hosts/posix/posix_host.hpp"

int main(int argc, char** argv) {
  meldor::PosixHost posix;
  posix.report_unknown_status_style();
  try {
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return meldor::run_meldor(meldor::argument_text(meldor::command_line_tail(arguments)),
                              posix.host());
  } catch (const meldor::ListingReaderGone&) {
    posix.end_quietly_without_reader();
  } catch (const meldor::HostFailure& failure) {
    posix.report_failure(failure.what(), failure.advice());
    return 1;
  } catch (const std::exception& failure) {
    // Caught here, so that the port and the terminal are put back on the
    // way out.
    posix.report_failure(std::string("interner Fehler: ") + failure.what());
    return 1;
  } catch (...) {
    posix.report_failure("interner Fehler");
    return 1;
  }
}
