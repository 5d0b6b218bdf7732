// The program's entries for the page: list the picked file, or upload from
// the chosen serial port. Each call is one run; the page calls them one at a
// time and awaits each. After a run, the page asks for what the analysis of
// the listed program found: the targets of the plain listing's lines, which
// it shows as links, the annotated listing and the JSON document. The link
// exports them (hosts/web/CMakeLists.txt).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/listings.hpp"
#include "driver/info.hpp"
#include "driver/run.hpp"
#include "hosts/web/web_host.hpp"

namespace {

// What the page gets of the last listed program, besides the plain listing.
class ListedProgram final : public meldor::InstructionObserver {
 public:
  void clear() {
    image_.clear();
    starts_.clear();
    line_targets_.clear();
    annotated_.clear();
    json_.clear();
  }

  void begin(meldor::ImageView image) override { image_.assign(image.begin(), image.end()); }
  void observe(const meldor::Instruction& instruction) override {
    starts_.push_back(instruction.start);
  }

  // Analyses the program that was listed, if one was.
  void analyse() {
    if (image_.empty()) {
      return;
    }
    const meldor::Analysis analysis = meldor::analyse_program(image_);
    write_listings({analysis, meldor::Annotations{meldor::Names(analysis), {}}});
  }

  // Analyses it again with the info file `text`, shown by `name` in its
  // problems; false, with the listings as they were, when one is fatal.
  bool annotate(const std::string& name, std::string_view text) {
    problems_.text.clear();
    if (image_.empty()) {
      return false;
    }
    const auto program = meldor::analyse_with_info_text(image_, name, text, problems_);
    if (!program) {
      return false;
    }
    write_listings(*program);
    return true;
  }

  [[nodiscard]] const std::string& problems() const { return problems_.text; }
  [[nodiscard]] const std::vector<std::uint32_t>& line_targets() const { return line_targets_; }
  [[nodiscard]] const std::string& annotated() const { return annotated_; }
  [[nodiscard]] const std::string& json() const { return json_; }

 private:
  // The problems of an info file, gathered as the screen would show them.
  class GatheredLines final : public meldor::Screen {
   public:
    void print(std::string_view line) override { text += line; }
    void set_cursor_visible(bool /*visible*/) override {}
    void move_cursor_to_column(int /*column*/) override {}
    std::string text;
  };

  void write_listings(const meldor::AnalysedProgram& program) {
    const meldor::ImageView image(image_);
    const meldor::Analysis& analysis = program.analysis;
    annotated_ = meldor::annotated_listing(image, analysis, program.annotations);
    json_ = meldor::json_listing(image, analysis, program.annotations);
    line_targets_.clear();
    // For each line of the plain listing, the places it leads to: only a
    // line that runs leads anywhere (table bytes that look like a jump do
    // not).
    for (const meldor::Position start : starts_) {
      line_targets_.push_back(static_cast<std::uint32_t>(start));
      const std::size_t count_at = line_targets_.size();
      line_targets_.push_back(0);
      const std::size_t held = meldor::line_holding(analysis, start);
      if (held == analysis.lines.size()) {
        continue;
      }
      const meldor::Line& line = analysis.lines[held];
      if (line.kind != meldor::LineKind::code || line.start != start || line.folded) {
        continue;
      }
      const meldor::Instruction instruction = meldor::instruction_of(image, line);
      if (meldor::has_program_target(instruction)) {
        line_targets_.push_back(instruction.address());
        line_targets_[count_at] = 1;
      }
    }
  }

  GatheredLines problems_;
  std::vector<std::uint8_t> image_;
  std::vector<meldor::Position> starts_;
  std::vector<std::uint32_t> line_targets_;
  std::string annotated_;
  std::string json_;
};

ListedProgram listed;

template <typename Run>
int run_in_page(Run run) {
  static meldor::WebHost web;
  listed.clear();
  try {
    const int status = run(web, web.host());
    web.finish();
    listed.analyse();
    return status;
  } catch (const meldor::HostFailure& failure) {
    web.finish();
    web.report_failure(failure.what(), failure.advice());
    return 1;
  } catch (const std::exception& failure) {
    // Caught here as on the other hosts, so that the port is closed and the
    // page shows the end.
    web.finish();
    web.report_failure(std::string("interner Fehler: ") + failure.what(), {});
    return 1;
  } catch (...) {
    web.finish();
    web.report_failure("interner Fehler", {});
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
    return meldor::run_meldor_on_file(name, host, &listed);
  });
}

// Uploads the program from the controller on the port the user chose, as
// the argument 1 does on the command line (the messages name COM1).
int meldor_upload() {
  return run_in_page([](meldor::WebHost& /*web*/, meldor::Host& host) {
    return meldor::run_meldor("1", host, &listed);
  });
}

// The targets of the lines of the last run's listing: for each instruction
// line its address, the number of its targets and the targets, as
// meldor_line_target_words() 32-bit words. Only lines that run have
// targets.
const std::uint32_t* meldor_line_targets() { return listed.line_targets().data(); }
std::size_t meldor_line_target_words() { return listed.line_targets().size(); }

// The annotated listing of the last listed program (code page 437, CR LF),
// and its JSON document (UTF-8); empty when the run listed nothing.
const char* meldor_annotated_listing() { return listed.annotated().data(); }
std::size_t meldor_annotated_listing_size() { return listed.annotated().size(); }
const char* meldor_json_listing() { return listed.json().data(); }
std::size_t meldor_json_listing_size() { return listed.json().size(); }

// Analyses the last listed program again with an info file (`size` bytes of
// UTF-8 at `text`; an empty one gives the listings without one), which
// `name` names in its problems. Returns 0 when the listings are new, 1 when
// a problem of the file left them as they were. The problems, one
// "meldor: NAME:LINE: ..." line each (code page 437), follow in
// meldor_info_problems().
int meldor_annotate(const char* name, const char* text, std::size_t size) {
  return listed.annotate(name, std::string_view(text, size)) ? 0 : 1;
}
const char* meldor_info_problems() { return listed.problems().data(); }
std::size_t meldor_info_problems_size() { return listed.problems().size(); }
}
