// The analysis and the listings written from it, on any image: the lines
// cover the program once, in order; every link, name and reference points
// at a line; and the listings grow with the image alone.
#include <array>
#include <string>

#include "analysis/analysis.hpp"
#include "analysis/listings.hpp"
#include "fuzz/fuzz_host.hpp"

using namespace meldor;
using namespace meldor::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ImageView image(data, size);
  // The four bytes in front of the program, which nothing reads, give an
  // entry and a table of the user's.
  Hints hints;
  if (size >= 4) {
    hints.entries.push_back(Position{data[0]} << 8U | data[1]);
    hints.overrides.push_back({Position{data[2]} << 4U, data[3] % 3 == 0   ? Override::word_table
                                                        : data[3] % 3 == 1 ? Override::byte_table
                                                                           : Override::code});
  }
  const Hints none;
  for (const Hints* used : std::array<const Hints*, 2>{&none, &hints}) {
    const Analysis analysis = analyse_program(image, *used);
    Position next = 4;
    std::size_t sources = 0;
    for (const Line& line : analysis.lines) {
      require(line.start == next && line.end > line.start && line.end <= size);
      require(line.first_source + line.source_count <= analysis.sources.size());
      sources += line.source_count;
      next = line.end;
    }
    require(next == std::max<Position>(size, 4) || (size < 4 && analysis.lines.empty()));
    require(sources == analysis.sources.size() && sources <= analysis.lines.size());
    for (const Name& name : analysis.names) {
      const std::size_t at = line_holding(analysis, name.address);
      require(at < analysis.lines.size() && analysis.lines[at].start == name.address);
    }
    for (const Reference& reference : analysis.references) {
      const std::size_t at = line_holding(analysis, reference.line);
      require(at < analysis.lines.size() && analysis.lines[at].kind == LineKind::code);
    }
    const Annotations annotations{Names(analysis), {}};
    const std::string annotated = annotated_listing(image, analysis, annotations);
    const std::string json = json_listing(image, analysis, annotations);
    // A byte of a PRINT text becomes at most four characters of the
    // annotated listing, and at most a few dozen of the JSON document.
    require(annotated.size() <= 1024 + 200 * size && json.size() <= 1024 + 400 * size);
  }
  return 0;
}
