#include "sources/bin_reader.hpp"

#include "platform/program_size.hpp"

namespace meldor {

namespace {

constexpr std::string_view too_long =
    " Falsches Dateiformat, da die Datei mehr als 32767 Byte Programmcode enth\x84lt!";

// Reads until `size` bytes came or the file ended; returns how many came.
std::size_t read_fully(InputFile& input, std::uint8_t* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::size_t got = input.read(buffer + done, size - done);
    if (got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

}  // namespace

SourceResult read_bin_file(const OpenedFile& file, Screen& screen) {
  print_progress_text(screen, "Ich lese die PELKORIN-BIN-Datei ", file.full_name);
  const std::uint64_t length = file.input.length();
  // The length decides before anything is read, so a huge file costs nothing.
  if (length > longest_program + 4) {
    return end_with_failure(screen, too_long);
  }
  std::uint8_t header[4] = {1, 1, 1, 1};
  // A length below 4 fails here too, even if the file has grown meanwhile.
  if (length < 4 || read_fully(file.input, header, 4) != 4 || header[0] != 0 || header[1] != 0 ||
      header[2] != 0 || header[3] != 0) {
    return end_with_failure(screen, wrong_format);
  }
  ProgramImage image(static_cast<std::size_t>(length - 4));
  if (read_fully(file.input, image.data(), image.size()) != image.size()) {
    return end_with_failure(screen, wrong_format);
  }
  std::uint8_t extra = 0;
  if (read_fully(file.input, &extra, 1) != 0) {
    return end_with_failure(screen, wrong_format);
  }
  print_summary_line(screen, static_cast<std::int64_t>(image.size()));
  return image;
}

}  // namespace meldor
