#include "driver/missing_file.hpp"

#include <string_view>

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

}  // namespace

void print_what_the_name_is(const std::string& full_name, const FileNameParts& parts, Host& host) {
  std::string name = full_name;
  NonFile kind = host.files.non_file(name);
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
  host.screen.print("meldor: ");
  host.screen.print_host_text(name);
  host.screen.print(kind_text(kind));
}

}  // namespace meldor
