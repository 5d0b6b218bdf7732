// The program's entries for the page: list the picked file, or upload from
// the chosen serial port. Each call is one run; the page calls them one at a
// time and awaits each. The link exports them (hosts/web/CMakeLists.txt).
#include "driver/run.hpp"
#include "hosts/web/web_host.hpp"

namespace {

template <typename Run>
int run_in_page(Run run) {
  static meldor::WebHost web;
  try {
    const int status = run(web);
    web.finish();
    return status;
  } catch (const meldor::HostFailure& failure) {
    web.finish();
    web.report_failure(failure.what());
    return 1;
  }
}

}  // namespace

extern "C" {

// Lists the file the page holds under `name` (UTF-8, as the browser gives
// it). A file named 1 to 4, or one without extension, is still that file:
// the name never goes through the command line's argument rules, which would
// take a digit for a serial port and complete a name without extension.
int meldor_list_file(const char* name) {
  return run_in_page([name](meldor::WebHost& web) {
    web.files().set_picked_name(name);
    return meldor::run_meldor_on_file(name, web.host());
  });
}

// Uploads the program from the controller on the port the user chose, as
// the argument 1 does on the command line (the messages name COM1).
int meldor_upload() {
  return run_in_page([](meldor::WebHost& web) { return meldor::run_meldor("1", web.host()); });
}
}
