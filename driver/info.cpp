/*
 * Analyses a program image and, when the host names an info file, lets that file steer the
 * analysis and annotate its result. The text is parsed and its addresses checked against the image
 * size, its hints go into the analysis, and the annotations are made from both. Problems gather in
 * the InfoFile along the way and are printed once, just before the result is given or refused.
 */
#include "driver/info.hpp"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "analysis/info_file.hpp"
#include "driver/text_file.hpp"

namespace meldor {

namespace {

// The pieces one after another.
std::string joined(std::initializer_list<std::string_view> pieces) {
  // The pieces are only views; temporaries such as a std::to_string() result live until the end of
  // the calling expression, which is long enough for the copy made here.
  std::string text;
  for (const std::string_view piece : pieces) {
    text.append(piece);
  }
  return text;
}

// The text of an info file, at most one byte more than the longest there
// may be, so that a longer one is told.
// What is wrong, in the words of the program's messages.
std::string problem_text(const InfoProblem& problem) {
  const std::string& detail = problem.detail;
  // With an empty detail this gives "Adresse fehlt", with the detail "xyz" it gives "Adresse
  // erwartet statt xyz".
  const auto expected = [&detail](std::string_view what) {
    return detail.empty() ? joined({what, " fehlt"}) : joined({what, " erwartet statt ", detail});
  };
  const std::string other_line =
      problem.other_line != 0 ? joined({" (Zeile ", std::to_string(problem.other_line), ")"}) : "";
  switch (problem.fault) {
    case InfoFault::not_utf8: return "kein UTF-8";
    case InfoFault::unknown_entry: return joined({"unbekannter Eintrag ", detail});
    case InfoFault::address_expected: return expected("Adresse");
    case InfoFault::address_or_cell_expected: return expected("Adresse oder Zelle");
    case InfoFault::name_expected: return "Name fehlt";
    case InfoFault::not_a_name: return joined({detail, " ist kein Name"});
    case InfoFault::table_kind_expected: return expected("words, bytes oder addresses");
    case InfoFault::too_many_words: return joined({"zu viel: ", detail});
    case InfoFault::no_such_cell: return joined({detail, " gibt es nicht"});
    case InfoFault::outside_program: return joined({detail, " liegt nicht im Programm"});
    case InfoFault::name_taken:
      return joined({detail, " steht schon fuer ", problem.other, other_line});
    case InfoFault::named_twice:
      return joined({detail, " heisst schon ", problem.other, other_line});
    case InfoFault::inside_instruction:
      return joined({detail, " liegt in der Zeile ", problem.other, ", nicht angewandt"});
    case InfoFault::too_long: return "zu gross fuer eine Infodatei";
  }
  // Reached only by a value that has no case above.
  return {};
}

// Prints the problems; true when one of them is fatal.
bool report_problems(const InfoFile& info, const std::string& name, Screen& screen) {
  for (const InfoProblem& problem : info.problems) {
    screen.print("meldor: ");
    screen.print_host_text(name);
    if (problem.line != 0) {
      screen.print(joined({":", std::to_string(problem.line)}));
    }
    screen.print(": ");
    screen.print_host_text(problem_text(problem));
    screen.print("\n");
  }
  return has_fatal_problem(info);
}

}  // namespace

std::optional<AnalysedProgram> analyse_with_info_text(ImageView image, const std::string& name,
                                                      std::string_view text, Screen& screen) {
  InfoFile info = parse_info_file(text);
  check_addresses(info, image.size());
  // A fatal problem ends the run before the hints reach the analysis. The result of the report is
  // not needed here, as it is known to be true.
  if (has_fatal_problem(info)) {
    report_problems(info, name, screen);
    return std::nullopt;
  }
  Analysis analysis = analyse_program(image, info.hints);
  Annotations annotations = annotations_of(analysis, info);
  // No problem was fatal before the analysis, so this refuses only for one added since. Problems
  // that are not fatal are printed and the result is still given.
  if (report_problems(info, name, screen)) {
    return std::nullopt;
  }
  return AnalysedProgram{std::move(analysis), std::move(annotations)};
}

std::optional<AnalysedProgram> analyse_with_info(ImageView image, Host& host) {
  if (host.info_file.empty()) {
    Analysis analysis = analyse_program(image);
    // The names are built from the analysis before the next line moves it away.
    Annotations annotations{Names(analysis), {}};
    return AnalysedProgram{std::move(analysis), std::move(annotations)};
  }
  return analyse_with_info_text(image, host.info_file,
                                read_up_to(host.files, host.info_file, longest_info_file),
                                host.screen);
}

}  // namespace meldor
