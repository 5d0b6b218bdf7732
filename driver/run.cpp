#include "driver/run.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "analysis/analysis.hpp"
#include "analysis/listings.hpp"
#include "driver/file_names.hpp"
#include "driver/info.hpp"
#include "driver/listing.hpp"
#include "driver/missing_file.hpp"
#include "sources/bin_reader.hpp"
#include "sources/code_txt_reader.hpp"
#include "sources/dat_reader.hpp"
#include "sources/upload.hpp"

namespace meldor {

namespace {

constexpr std::string_view banner =
    "\n"
    "Tarvix-Disassembler V2.00 QZ\n"
    "Freie Software unter der MIT-Lizenz, ohne jede Gew\x84hrleistung.\n";

constexpr std::string_view version_text =
    "meldor " MELDOR_VERSION
    "\n"
    "Freie Software unter der MIT-Lizenz, ohne jede Gew\x84hrleistung.\n";

constexpr std::array<std::string_view, 12> usage_lines = {
    "",
    "Mit diesem Tool k\x94nnen tokensierte Programme des C-Control-Mikrokontrollers",
    "in Tarvix-Mnemonic umgewandelt werden.",
    "",
    "Als Eingabeformate werden DAT-Dateien vom DOS-C-Control/BASIC-Compiler,",
    "CODE.TXT-Dateien von C-Control/PLUS und das eigene Bin\x84rformat unterst\x81tzt.",
    "",
    "Aufruf: MELDOR DATEI.DAT|CODE.TXT|PELKORIN.BIN|1|2|3|4 [>OUTFILE.TXT]",
    "",
    "Wenn statt Dateiname die Nummer einer seriellen COM-Schnittstelle \x81"
    "bergeben",
    "wird, kann das Programm, das sich zur Zeit in der C-Control befindet, \x81"
    "ber",
    "die serielle Schnittstelle ausgelesen und verarbeitet werden.",
};

std::string upper_case(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return upper;
}

// The port number when the argument is one of the digits 1 to 4.
int port_number_of(std::string_view argument) {
  return argument.size() == 1 && argument[0] >= '1' && argument[0] <= '4' ? argument[0] - '0' : 0;
}

// Prints `lead` (the banner and the empty line behind it) and the name in
// one write, checks that the file exists and reads it with the reader that
// its name and extension choose.
SourceResult read_file(std::string_view lead, const std::string& full_name,
                       const FileNameParts& parts, Host& host) {
  host.screen.print_with_host_text(std::string(lead) + "Eingabedatei: \"", full_name, "\"\n");

  const auto input = host.files.open_file(full_name);
  if (!input) {
    host.screen.print_with_host_text("Die Datei ", full_name, " existiert nicht.\n");
    print_what_the_name_is(full_name, parts, host);
    return std::nullopt;
  }
  const OpenedFile file{full_name, *input, host.manual_page};
  if (upper_case(parts.extension) == ".BIN") {
    return read_bin_file(file, host.screen);
  }
  if (upper_case(parts.name + parts.extension) == "CODE.TXT") {
    return read_code_txt_file(file, host.screen);
  }
  return read_dat_file(file, host.screen);
}

std::string full_file_name(const FileNameParts& parts, Host& host) {
  return complete_file_name(parts, host.name_style, [&host](char drive) {
    return host.files.current_directory_of_drive(drive);
  });
}

SourceResult read_named_file(std::string_view lead, std::string_view argument, Host& host) {
  const FileNameParts parts = split_file_name(argument, host.name_style);
  std::string full_name;
  try {
    full_name = full_file_name(parts, host);
  } catch (const HostFailure&) {
    // A drive that cannot be asked for its folder: the banner still comes
    // before the message.
    host.screen.print(lead);
    throw;
  }
  return read_file(lead, full_name, parts, host);
}

// What the arguments --help, -h and --version ask for; a file of that name
// (--help.DAT) wins, so that no file name is lost to them.
enum class Request { listing, help, version };

Request request_of(std::string_view argument, Host& host) {
  const bool help = argument == "--help" || argument == "-h";
  if (!help && argument != "--version") {
    return Request::listing;
  }
  if (host.files.open_file(full_file_name(split_file_name(argument, host.name_style), host))) {
    return Request::listing;
  }
  return help ? Request::help : Request::version;
}

std::string usage_text() {
  std::string usage;
  for (const std::string_view line : usage_lines) {
    usage += line;
    usage += '\n';
  }
  return usage;
}

// The banner and the empty line behind it, which go out with the text that
// follows them.
std::string banner_and_empty_line() { return std::string(banner) + "\n"; }

// The annotated or the JSON listing of the analysed image; false, with
// nothing listed, when the info file has a fatal problem. On the console an
// empty line follows it, as it follows a listing that does not end with a
// separator line.
bool write_analysed_listing(ImageView image, Host& host) {
  const std::optional<AnalysedProgram> program = analyse_with_info(image, host);
  if (!program) {
    return false;
  }
  if (host.listing_style == ListingStyle::json) {
    host.listing.write_utf8(json_listing(image, program->analysis, program->annotations));
  } else {
    host.listing.write(annotated_listing(image, program->analysis, program->annotations));
  }
  if (host.listing.is_console()) {
    host.screen.print("\n");
  }
  return true;
}

// The status of a run that an info file with a fatal problem ends.
constexpr int info_file_failure_status = 1;

// The listing and the closing message.
int list_image(const ProgramImage& image, Host& host, InstructionObserver* observer) {
  Screen& screen = host.screen;
  screen.print("\n");
  if (host.listing_style == ListingStyle::exact) {
    list_program(image.prefixed(), host.listing, screen, observer);
  } else if (!write_analysed_listing(image.prefixed(), host)) {
    return info_file_failure_status;
  }
  screen.print("Programmende.\n");
  screen.move_cursor_to_column(79);
  return 0;
}

// The plain listing and the closing message, whatever listing the host
// asks for: the web page's runs, whose page gets the analysed listings from
// entries of its own.
int list_plainly(const ProgramImage& image, Host& host, InstructionObserver* observer) {
  host.screen.print("\n");
  list_program(image.prefixed(), host.listing, host.screen, observer);
  host.screen.print("Programmende.\n");
  host.screen.move_cursor_to_column(79);
  return 0;
}

// The status of a run that ended with one of its messages instead of a
// listing.
int message_end_status_of(const Host& host) {
  return host.status_style == StatusStyle::strict ? message_end_status : 0;
}

}  // namespace

int run_meldor(std::string_view argument, Host& host, InstructionObserver* observer) {
  // Asked for by a GNU-style option, help and version go to standard output,
  // where a pager can take them.
  switch (request_of(argument, host)) {
    case Request::help: host.listing.write_text(std::string(banner) + usage_text()); return 0;
    case Request::version: host.listing.write_text(version_text); return 0;
    case Request::listing: break;
  }

  Screen& screen = host.screen;
  if (argument.empty() || argument == "/?") {
    screen.print(std::string(banner) + usage_text());
    return 0;
  }
  if (host.listing_style == ListingStyle::unknown) {
    screen.print(std::string(banner) + "\nmeldor: MELDOR_LISTING kennt nur annotated und json\n");
    return message_end_status;
  }

  const int port = port_number_of(argument);
  SourceResult image;
  if (port != 0) {
    screen.print(banner_and_empty_line());
    image = upload_from_controller(port, host);
  } else {
    image = read_named_file(banner_and_empty_line(), argument, host);
  }
  return image ? list_image(*image, host, observer) : message_end_status_of(host);
}

int run_meldor_on_file(std::string_view full_name, Host& host, InstructionObserver* observer) {
  // Split only to find the name and extension that choose the reader; the
  // name itself stays as picked.
  const SourceResult image = read_file(banner_and_empty_line(), std::string(full_name),
                                       split_file_name(full_name, host.name_style), host);
  return image ? list_plainly(*image, host, observer) : message_end_status_of(host);
}

int run_meldor_upload(int port, Host& host, InstructionObserver* observer) {
  host.screen.print(banner_and_empty_line());
  const SourceResult image = upload_from_controller(port, host);
  return image ? list_plainly(*image, host, observer) : message_end_status_of(host);
}

}  // namespace meldor
