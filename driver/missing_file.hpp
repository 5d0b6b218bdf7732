// What the program says after "Die Datei ... existiert nicht.".
#pragma once

#include <string>

#include "driver/file_names.hpp"
#include "platform/host.hpp"

namespace meldor {

// For the arguments 5 to 9 and COM5 to COM9 (any case), which name a port
// the upload does not take: a line that says how MELDOR_COM1 reaches it
// (on POSIX, the adapter's device). Otherwise, when the name stands for
// something that is no file (a folder, a device, a FIFO), a line
// "meldor: NAME ist ..." says so, so that a folder or a port's path is not
// taken for a missing file. The name is the full file name, or, when the
// completion added ".DAT", the name as given: the path of a port gets no
// extension. Nothing when neither stands for anything.
void print_what_the_name_is(const std::string& full_name, const FileNameParts& parts, Host& host);

}  // namespace meldor
