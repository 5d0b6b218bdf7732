/*
 * Explains a name that could not be opened, trying one reading after another and printing at most
 * one line. A port from COM5 up is settled from the name's parts alone and ends the work.
 * Otherwise the host is asked what the full name is, then perhaps the name without its added
 * extension.
 */
#include "driver/missing_file.hpp"

#include <string_view>

#include "platform/port_names.hpp"

namespace meldor {

namespace {

constexpr std::string_view added_extension = ".DAT";

std::string_view kind_text(NonFile kind) {
  switch (kind) {
    case NonFile::folder: return " ist ein Ordner, keine Datei\n";
    case NonFile::device: return " ist ein Ger\x84t, keine Datei\n";
    case NonFile::fifo: return " ist ein FIFO, keine Datei\n";
    case NonFile::nothing: break;
  }
  return {};
}

// The port COM5 to COM9 that `parts` name as 5 to 9 or COM5 to COM9 (any
// case), without folder or extension; empty for any other name.
std::string port_beyond_com4(const FileNameParts& parts) {
  const std::string_view name = parts.name;
  if (!parts.directory.empty() || !parts.extension.empty()) {
    return {};
  }
  // The length test comes first, so the three indexed characters exist.
  const bool com = name.size() == 4 && (name[0] == 'C' || name[0] == 'c') &&
                   (name[1] == 'O' || name[1] == 'o') && (name[2] == 'M' || name[2] == 'm');
  // Both "7" and "com7" give "COM7", since only the last character is carried over.
  if ((name.size() == 1 || com) && name.back() >= '5' && name.back() <= '9') {
    return std::string("COM") + name.back();
  }
  return {};
}

}  // namespace

void print_what_the_name_is(const std::string& full_name, const FileNameParts& parts, Host& host) {
  if (const std::string port = port_beyond_com4(parts); !port.empty()) {
    if (host.name_style == NameStyle::dos) {
      host.screen.print("meldor: " + port + ": " + port_choice(1, port) + "\n");
    } else {
      host.screen.print("meldor: " + port +
                        ": MELDOR_COM1=/dev/ttyUSB0 meldor 1 (das Ger\x84t des Adapters)\n");
    }
    return;
  }
  std::string name = full_name;
  NonFile kind = host.files.non_file(name);
  // An empty typed extension shows that the ending came from completion: "/dev/ttyUSB0.DAT" (16
  // characters) is cut to 12 and asked about again. A typed ".DAT" stays.
  if (kind == NonFile::nothing && parts.extension.empty() &&
      full_name.size() > added_extension.size() &&
      std::string_view(full_name).substr(full_name.size() - added_extension.size()) ==
          added_extension) {
    name.resize(full_name.size() - added_extension.size());
    kind = host.files.non_file(name);
  }
  if (kind == NonFile::nothing) {
    return;
  }
  host.screen.print_with_host_text("meldor: ", name, kind_text(kind));
}

}  // namespace meldor
