// The assembler on any input, taken two ways. As a program image: listed
// annotated (as it is, and with an entry, a table, names and a comment of
// the user's made of its first four bytes, which nothing reads) and
// assembled, it gives the program back byte for byte. As a listing: it
// assembles into a program no longer than a program may be, or into errors
// and nothing.
#include <algorithm>
#include <array>
#include <string>

#include "analysis/analysis.hpp"
#include "analysis/info_file.hpp"
#include "analysis/listings.hpp"
#include "assembler/assemble.hpp"
#include "assembler/program_files.hpp"
#include "fuzz/fuzz_host.hpp"
#include "platform/program_size.hpp"

using namespace meldor;
using namespace meldor::fuzzing;

namespace {

std::string hex4(Position address) {
  std::string text;
  append_address(text, static_cast<std::uint16_t>(address));
  return text;
}

// An info file of what the first four bytes say.
std::string info_of(const std::uint8_t* data, std::size_t size) {
  constexpr std::array<const char*, 5> cells = {"BYTE[1]", "WORD[2]", "BITPORT[3]", "TIMER",
                                                "BIT[200]"};
  constexpr std::array<const char*, 3> kinds = {"words", "bytes", "addresses"};
  const Position end = std::max<Position>(size, 5);
  const Position address = 4 + (Position{data[0]} << 8U | data[1]) % (end - 4);
  std::string info = "entry " + hex4(address) + "\n";
  info += "table " + hex4(4 + data[2] % (end - 4)) + " " + kinds[data[3] % 3] + "\n";
  info += "name " + hex4(address) + " Ziel_\xC3\xA4\n";  // UTF-8, as the file holds it
  info += std::string("name ") + cells[data[3] % cells.size()] + " Zelle\n";
  info += "comment " + hex4(address) + " \"A\"; B ; \"\n";
  return info;
}

void require_round_trip(ImageView image, const Analysis& analysis, const Annotations& annotations) {
  const std::string listing = annotated_listing(image, analysis, annotations);
  const assembly::Assembly made = assembly::assemble(listing);
  require(made.errors.empty());
  require(std::equal(made.program.begin(), made.program.end(), image.begin() + 4, image.end()));
  require(made.program.size() == image.size() - 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 4) {
    const ImageView image(data, std::min(size, program_start + longest_program));
    const Analysis plain = analyse_program(image);
    require_round_trip(image, plain, Annotations{Names(plain), {}});

    InfoFile info = parse_info_file(info_of(data, image.size()));
    check_addresses(info, image.size());
    if (!has_fatal_problem(info)) {
      const Analysis analysis = analyse_program(image, info.hints);
      const Annotations annotations = annotations_of(analysis, info);
      if (!has_fatal_problem(info)) {
        require_round_trip(image, analysis, annotations);
      }
    }
  }

  const assembly::Assembly made =
      assembly::assemble(std::string_view(reinterpret_cast<const char*>(data), size));
  require(made.program.size() <= longest_program);
  require(made.errors.empty() || made.program.empty());
  for (const assembly::Error& error : made.errors) {
    require(error.line >= 1 && !assembly::error_text(error).empty());
  }
  return 0;
}
