/*
 * Gathers a file's bytes unconverted, in reads of up to 64 KiB, until one returns 0 or the text
 * outgrows `longest`.
 */
#include "driver/text_file.hpp"

#include <array>
#include <cstdint>

namespace meldor {

std::string read_up_to(FileSystem& files, const std::string& name, std::size_t longest) {
  const auto file = files.open_file(name);
  if (!file) {
    throw HostFailure(name + ": existiert nicht");
  }
  std::string text;
  std::array<std::uint8_t, std::size_t{64} * 1024> buffer{};
  // At exactly `longest` bytes another read follows, which tells whether the file ends there.
  while (text.size() <= longest) {
    const std::size_t count = file->read(buffer.data(), buffer.size());
    if (count == 0) {
      break;
    }
    text.append(reinterpret_cast<const char*>(buffer.data()), count);
  }
  return text;
}

}  // namespace meldor
