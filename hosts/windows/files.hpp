// Files on Windows: names exactly as DOS wrote them (drive letters, "\",
// a current folder per drive), looked up by the system itself.
#pragma once

#include <string_view>

#include "platform/host.hpp"

namespace meldor {

// Whether the last component of `name` is a device of the system (CON, PRN,
// AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$), with or without
// an extension: such a name never counts as a file.
bool names_device(std::string_view name);

class WindowsFileSystem final : public FileSystem {
 public:
  // Opens the file as the system finds it (case does not count, a final
  // dot names the file without extension); it counts when what opened is a
  // file on a disk: hidden and system files do, folders and devices never.
  std::unique_ptr<InputFile> open_file(const std::string& full_name) override;
  // A device name (names_device) or a folder.
  NonFile non_file(const std::string& name) override;
  // The drive's current folder, as the system keeps one for every drive; a
  // drive that does not exist is a HostFailure.
  std::string current_directory_of_drive(char drive) override;
};

}  // namespace meldor
