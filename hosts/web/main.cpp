// The program's entries for the page: list the picked file, or upload from
// the chosen serial port. Each call is one run; the page calls them one at a
// time and awaits each. After a run, the page asks for what the analysis of
// the listed program found: the annotated listing, the JSON document and the
// kind of each place the analysis named; and it has any program analysed
// again with the info file it keeps for it. And the assembler, as meldor-as
// on the command line: a listing (as the page's editor holds it) in, its
// errors or the program out, written as the file the page names, with the
// address each line went to. The link exports them
// (hosts/web/CMakeLists.txt).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.hpp"
#include "analysis/info_file.hpp"
#include "analysis/listings.hpp"
#include "assembler/assemble.hpp"
#include "assembler/program_files.hpp"
#include "driver/info.hpp"
#include "driver/run.hpp"
#include "hosts/web/web_host.hpp"
#include "platform/cp437.hpp"

namespace {

// What the page gets of a program's analysis, besides the plain listing.
class AnalysedImage final : public meldor::InstructionObserver {
 public:
  void clear() {
    image_.clear();
    kinds_.clear();
    annotated_.clear();
    json_.clear();
  }

  // The image of the run's listing.
  void begin(meldor::ImageView image) override { image_.assign(image.begin(), image.end()); }
  void observe(const meldor::Instruction& /*instruction*/) override {}

  // Analyses the program that the run listed, if it listed one.
  void analyse() {
    if (!image_.empty()) {
      analyse_held({}, {});
    }
  }

  // Analyses the prefixed `image` (which becomes the one held) with the
  // info file `text`, shown by `name` in its problems; false, with the
  // listings as they were, when a problem is fatal.
  bool annotate(meldor::ImageView image, const std::string& name, std::string_view text) {
    image_.assign(image.begin(), image.end());
    return analyse_held(name, text);
  }

  [[nodiscard]] const std::string& problems() const { return problems_.text; }
  [[nodiscard]] const std::vector<std::uint32_t>& kinds() const { return kinds_; }
  [[nodiscard]] const std::string& annotated() const { return annotated_; }
  [[nodiscard]] const std::string& json() const { return json_; }

 private:
  // The problems of an info file, gathered as the screen would show them, in
  // UTF-8: the program's texts converted from code page 437, the host's
  // (the file's name, the names it gives) as they are.
  class GatheredLines final : public meldor::Screen {
   public:
    void print(std::string_view line) override { meldor::append_cp437_as_utf8(text, line); }
    void print_host_text(std::string_view line) override { text += line; }
    void set_cursor_visible(bool /*visible*/) override {}
    void move_cursor_to_column(int /*column*/) override {}
    std::string text;
  };

  bool analyse_held(const std::string& name, std::string_view text) {
    problems_.text.clear();
    const auto program = meldor::analyse_with_info_text(image_, name, text, problems_);
    if (!program) {
      return false;
    }
    const meldor::ImageView image(image_);
    annotated_ = meldor::annotated_listing(image, program->analysis, program->annotations);
    json_ = meldor::json_listing(image, program->analysis, program->annotations);
    kinds_.clear();
    std::transform(program->analysis.names.begin(), program->analysis.names.end(),
                   std::back_inserter(kinds_), [](const meldor::Name& named) {
                     return static_cast<std::uint32_t>(named.address) << 2U |
                            static_cast<std::uint32_t>(named.kind);
                   });
    return true;
  }

  GatheredLines problems_;
  std::vector<std::uint8_t> image_;
  std::vector<std::uint32_t> kinds_;
  std::string annotated_;
  std::string json_;
};

AnalysedImage analysed;

// What the page's Build made of a listing.
class AssembledProgram {
 public:
  // Assembles `listing`; the count of its errors. The text of the page is
  // UTF-8; bytes that are none are taken as code page 437.
  int assemble(std::string_view listing) {
    const auto cp437 = meldor::utf8_to_cp437(listing);
    assembly_ = meldor::assembly::assemble(cp437 ? std::string_view(*cp437) : listing);
    errors_.clear();
    for (const meldor::assembly::Error& error : assembly_.errors) {
      errors_ += std::to_string(error.line);
      errors_ += ": ";
      errors_ += meldor::cp437_to_utf8(meldor::assembly::error_text(error));
      errors_ += '\n';
    }
    return static_cast<int>(assembly_.errors.size());
  }

  // The program as the file `name` holds it: .BIN, CODE.TXT, or DAT.
  const std::string& file(const char* name) {
    file_ = assembly_.errors.empty()
                ? meldor::assembly::program_file(assembly_.program,
                                                 meldor::assembly::format_of_file_name(name))
                : std::string();
    return file_;
  }

  [[nodiscard]] const std::string& errors() const { return errors_; }
  [[nodiscard]] const std::vector<meldor::assembly::Placement>& lines() const {
    return assembly_.placements;
  }
  [[nodiscard]] const std::string& last_file() const { return file_; }

 private:
  meldor::assembly::Assembly assembly_;
  std::string errors_;  // UTF-8, a line each: "LINE: message"
  std::string file_;
};

AssembledProgram assembled;

template <typename Run>
int run_in_page(Run run) {
  static meldor::WebHost web;
  analysed.clear();
  try {
    const int status = run(web, web.host());
    web.finish();
    analysed.analyse();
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
    return meldor::run_meldor_on_file(name, host, &analysed);
  });
}

// Uploads the program from the controller on the port the user chose, as
// the argument 1 does on the command line (the messages name COM1).
int meldor_upload() {
  return run_in_page([](meldor::WebHost& /*web*/, meldor::Host& host) {
    return meldor::run_meldor_upload(1, host, &analysed);
  });
}

// The annotated listing of the program analysed last (code page 437, CR LF),
// and its JSON document (UTF-8); empty when the run listed nothing.
const char* meldor_annotated_listing() { return analysed.annotated().data(); }
std::size_t meldor_annotated_listing_size() { return analysed.annotated().size(); }
const char* meldor_json_listing() { return analysed.json().data(); }
std::size_t meldor_json_listing_size() { return analysed.json().size(); }

// The places the analysis named, in address order, as meldor_name_count()
// 32-bit words: the address times 4, plus the kind of its name (0 a label,
// 1 a subroutine, 2 an interrupt routine, 3 a table), whatever name the
// user gave it.
const std::uint32_t* meldor_names() { return analysed.kinds().data(); }
std::size_t meldor_name_count() { return analysed.kinds().size(); }

// Analyses the prefixed program image of `image_size` bytes at `image` with
// an info file (`size` bytes of UTF-8 at `text`; an empty one gives the
// listings without one), which `name` names in its problems. Returns 0 when
// the listings are new, 1 when a problem of the file left them as they
// were. The problems, one "meldor: NAME:LINE: ..." line each (UTF-8),
// follow in meldor_info_problems().
int meldor_annotate(const std::uint8_t* image, std::size_t image_size, const char* name,
                    const char* text, std::size_t size) {
  return analysed.annotate(meldor::ImageView(image, image_size), name, std::string_view(text, size))
             ? 0
             : 1;
}
const char* meldor_info_problems() { return analysed.problems().data(); }
std::size_t meldor_info_problems_size() { return analysed.problems().size(); }

// Assembles the listing of `size` bytes of UTF-8 at `text` (as the page's
// editor holds it); returns the count of its errors, 0 when the program
// stands.
int meldor_assemble(const char* text, std::size_t size) {
  return assembled.assemble(std::string_view(text, size));
}
// The errors of the last assembly (UTF-8), one a line: its line in the
// listing, ": " and the message, at most one for each line of the listing.
const char* meldor_assembly_errors() { return assembled.errors().data(); }
std::size_t meldor_assembly_errors_size() { return assembled.errors().size(); }
// The program of the last assembly, as the file named `name` (UTF-8) holds
// it: a name ending in .BIN gives the binary file, CODE.TXT that file, any
// other a DAT file (as meldor-as writes them); empty after errors. Its size
// is meldor_assembled_file_size().
const char* meldor_assembled_file(const char* name) { return assembled.file(name).data(); }
std::size_t meldor_assembled_file_size() { return assembled.last_file().size(); }
// Where the lines of the last assembly went: for each line of the listing
// that holds bytes, in order, its number (counted from 1), the address of
// its first byte and the count of its bytes, as meldor_assembled_line_count()
// triples of 32-bit words; none after errors.
static_assert(sizeof(meldor::assembly::Placement) == 3 * sizeof(std::uint32_t));
const meldor::assembly::Placement* meldor_assembled_lines() { return assembled.lines().data(); }
std::size_t meldor_assembled_line_count() { return assembled.lines().size(); }
}
