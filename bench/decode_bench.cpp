// Listing per instruction, and each reader over a file of the largest size
// (32767 values) of a realistic program. Run: build/bench/bench/meldor_bench
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "bench/realistic_program.hpp"
#include "decoder/decode_token.hpp"
#include "driver/listing.hpp"
#include "platform/program_size.hpp"
#include "sources/bin_reader.hpp"
#include "sources/code_txt_reader.hpp"
#include "sources/dat_reader.hpp"
#include "tests/support/fakes.hpp"

namespace meldor {
namespace {

// Drops the listing and keeps just its size, so that no output device is part of the measured
// time.
class DiscardingListing final : public ListingOutput {
 public:
  void write(std::string_view bytes) override { written += bytes.size(); }
  [[nodiscard]] bool is_console() const override { return false; }
  std::size_t written = 0;
};

class SilentScreen final : public Screen {
 public:
  void print(std::string_view) override {}
  void set_cursor_visible(bool) override {}
  void move_cursor_to_column(int) override {}
};

// A program of the largest size as users have them.
std::vector<std::uint8_t> realistic_image() {
  std::vector<std::uint8_t> image(4, 0);
  // The fixed seed gives every run the same bytes, which keeps timings comparable.
  const std::vector<std::uint8_t> program = bench::realistic_program(longest_program, 1);
  image.insert(image.end(), program.begin(), program.end());
  return image;
}

// The demo program repeated to the largest size: few distinct lines.
std::vector<std::uint8_t> demo_image() {
  std::ifstream in(MELDOR_SOURCE_DIR "/examples/DEMO.BIN", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string program = file.substr(4);
  std::vector<std::uint8_t> image(4, 0);
  // Each pass has to add something for the loop to end, so DEMO.BIN must hold more than its four
  // leading bytes. The last copy usually runs over and is cut below, perhaps inside an
  // instruction.
  while (image.size() < 4 + longest_program) {
    image.insert(image.end(), program.begin(), program.end());
  }
  image.resize(4 + longest_program);
  return image;
}

// Every token in turn, then long inline texts of control codes, each shown
// as a number of its own.
std::vector<std::uint8_t> worst_case_image() {
  std::vector<std::uint8_t> image(4, 0);
  for (int token = 0; token < 256; ++token) {
    // The decoder decides how many of the three bytes belong to the token; those left over are
    // decoded as tokens themselves.
    image.insert(image.end(), {static_cast<std::uint8_t>(token), 7, 0x12, 0x34});
  }
  while (image.size() < 4 + longest_program) {
    image.push_back(0x1F);
    // Alternating 13 with a letter keeps two control codes from standing side by side.
    for (int i = 0; i < 200; ++i) image.push_back(i % 2 == 0 ? 13 : 'A');
    image.push_back(0);
  }
  // Cuts the last text: after the 1024 bytes of the token loop and 157 rounds of 202 bytes, 29
  // remain, which hold 0x1F and 28 characters but no closing zero.
  image.resize(4 + longest_program);
  return image;
}

std::size_t instruction_count(const std::vector<std::uint8_t>& image) {
  std::size_t count = 0;
  // Decoding starts behind the four zero bytes; decode_token moves pos on and returns an empty
  // result at the end of the image.
  Position pos = 4;
  while (!decode_token(image, pos).empty()) ++count;
  return count;
}

// The callers build the image before this runs, so that making it is not timed. The instructions
// are counted after the loop for the same reason.
void list(benchmark::State& state, const std::vector<std::uint8_t>& image) {
  SilentScreen screen;
  std::size_t written = 0;
  for (auto _ : state) {
    // A new listing for each iteration makes written the size of one listing, which is multiplied
    // by the iterations at the end.
    DiscardingListing listing;
    list_program(image, listing, screen);
    written = listing.written;
    benchmark::DoNotOptimize(written);
  }
  const auto instructions = static_cast<double>(instruction_count(image));
  state.counters["instructions"] = instructions;
  // The rate flag multiplies by the iterations and divides by the time, and kInvert turns that
  // into seconds per instruction: 10000 instructions in 1 ms give 1e-7, printed as 100n.
  state.counters["ns_per_instruction"] = benchmark::Counter(
      instructions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(written));
}

void BM_ListRealistic(benchmark::State& state) { list(state, realistic_image()); }
void BM_ListDemo(benchmark::State& state) { list(state, demo_image()); }
void BM_ListWorstCase(benchmark::State& state) { list(state, worst_case_image()); }
BENCHMARK(BM_ListRealistic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListDemo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListWorstCase)->Unit(benchmark::kMicrosecond);

void read(benchmark::State& state, SourceResult (*reader)(const OpenedFile&, Screen&),
          const std::string& name, const std::string& bytes) {
  SilentScreen screen;
  for (auto _ : state) {
    testing::StringFile file(bytes, std::size_t{1} << 20);
    SourceResult image = reader(OpenedFile{name, file}, screen);
    // Readers return the program without the four zero bytes, so 32767 values are expected, not
    // 32771. A wrong size fails the benchmark instead of timing a reader that gave up early.
    if (!image || image->size() != longest_program) state.SkipWithError("not read");
    benchmark::DoNotOptimize(image);
  }
  // Counts the bytes of the file, not the values: a text format takes several bytes for a value,
  // so its rate does not compare directly with that of BIN.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

std::string values_text(const std::vector<std::uint8_t>& image, std::size_t per_line) {
  std::string text;
  for (std::size_t i = 4; i < image.size(); ++i) {
    text += std::to_string(image[i]) + ' ';
    // The first value is at index 4, so i - 3 counts the values written: with 32 per line the
    // first break follows index 35. A per_line of 0 means no breaks and is tested first, as it
    // cannot divide.
    if (per_line != 0 && (i - 3) % per_line == 0) text += "\r\n";
  }
  return text;
}

void BM_ReadBin(benchmark::State& state) {
  const auto image = realistic_image();
  read(state, read_bin_file, "MAX.BIN", std::string(image.begin(), image.end()));
}
void BM_ReadDat(benchmark::State& state) {
  // The count in the header has to equal the number of values. The last line holds 31 of them
  // (32767 = 1023 * 32 + 31), so its line end is added here.
  read(state, read_dat_file, "MAX.DAT",
       "CCTRL-BASIC\r\n32767\r\n" + values_text(realistic_image(), 32) + "\r\n");
}
void BM_ReadCodeTxt(benchmark::State& state) {
  read(state, read_code_txt_file, "CODE.TXT", values_text(realistic_image(), 0) + "\r\n");
}
BENCHMARK(BM_ReadBin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadDat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadCodeTxt)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace meldor

BENCHMARK_MAIN();
