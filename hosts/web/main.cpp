// The program's entries for the page: list the picked file, or upload from
// the chosen serial port. Each call is one run; the page calls them one at a
// time and awaits each. After a run, the page asks for the targets of the
// listing's lines, which it shows as links. The link exports them
// (hosts/web/CMakeLists.txt).
#include <cstddef>
#include <cstdint>

#include "driver/line_targets.hpp"
#include "driver/run.hpp"
#include "hosts/web/web_host.hpp"

namespace {

meldor::LineTargets line_targets;

// The listing goes to the page as it is, and its lines to line_targets.
class ListingWithTargets final : public meldor::ListingOutput {
 public:
  explicit ListingWithTargets(meldor::ListingOutput& page) : page_(page) {}
  void write(std::string_view bytes) override {
    page_.write(bytes);
    line_targets.feed(bytes);
  }
  void write_text(std::string_view text) override { page_.write_text(text); }
  [[nodiscard]] bool is_console() const override { return page_.is_console(); }

 private:
  meldor::ListingOutput& page_;
};

template <typename Run>
int run_in_page(Run run) {
  static meldor::WebHost web;
  line_targets.clear();
  meldor::Host& page = web.host();
  ListingWithTargets listing(page.listing);
  meldor::Host host{page.screen, listing,         page.files,        page.ports,      page.keyboard,
                    page.clock,  page.name_style, page.status_style, page.manual_page};
  try {
    const int status = run(web, host);
    web.finish();
    return status;
  } catch (const meldor::HostFailure& failure) {
    web.finish();
    web.report_failure(failure.what(), failure.advice());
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
  return run_in_page([name](meldor::WebHost& web, meldor::Host& host) {
    web.files().set_picked_name(name);
    return meldor::run_meldor_on_file(name, host);
  });
}

// Uploads the program from the controller on the port the user chose, as
// the argument 1 does on the command line (the messages name COM1).
int meldor_upload() {
  return run_in_page(
      [](meldor::WebHost& /*web*/, meldor::Host& host) { return meldor::run_meldor("1", host); });
}

// The targets of the lines of the last run's listing: for each instruction
// line its address, the number of its targets and the targets, as
// meldor_line_target_words() 32-bit words.
const std::uint32_t* meldor_line_targets() { return line_targets.words().data(); }
std::size_t meldor_line_target_words() { return line_targets.words().size(); }
}
