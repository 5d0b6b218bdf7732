/*
 * Turns an annotated listing into a program file, in stages that each end the run when they fail.
 * The arguments are reduced to a command with at most one fault, its names are put in the host's
 * form, and then the listing is read, assembled and written. Help and version are answered before
 * any fault is looked at. The output is replaced only once the listing has assembled without
 * errors, and a HostFailure on the way is left to the caller.
 */
#include "driver/assembler_run.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string_view>

#include "analysis/info_file.hpp"
#include "assembler/assemble.hpp"
#include "assembler/program_files.hpp"
#include "driver/text_file.hpp"
#include "platform/cp437.hpp"

namespace meldor {

namespace {

constexpr std::string_view usage_line = "Aufruf: meldor-as [-o AUSGABE] DATEI\n";

// Text in code page 437, where \x84 is the a-umlaut. A hex escape takes in every hex digit behind
// it, so a word that goes on with a to f or a digit would need the literal split there.
constexpr std::string_view help_text =
    "Aufruf: meldor-as [-o AUSGABE] DATEI\n"
    "\n"
    "meldor-as setzt die kommentierte Liste eines Programms wieder in das\n"
    "Programm um, so wie meldor sie schreibt (MELDOR_LISTING=annotated meldor\n"
    "PROG >PROG.ANN) und wie sie von Hand ge\x84ndert oder geschrieben wird.\n"
    "\n"
    "Die Endung der AUSGABE w\x84hlt das Format: .BIN die Bin\x84rdatei, der Name\n"
    "CODE.TXT die Datei von C-Control/PLUS, jeder andere Name eine DAT-Datei.\n"
    "Ohne -o ist die AUSGABE die DATEI mit der Endung .DAT.\n"
    "\n"
    "Fehler der Liste stehen als DATEI:ZEILE: Meldung auf dem Bildschirm, und\n"
    "die AUSGABE bleibt, wie sie war.\n";

constexpr std::string_view version_text =
    "meldor-as " MELDOR_VERSION
    "\n"
    "Freie Software unter der MIT-Lizenz, ohne jede Gew\x84hrleistung.\n";

// What the command line asks for.
struct Command {
  bool help = false;
  bool version = false;
  std::string input;
  // No value means that -o was not given; an empty string means -o with an empty name, which is a
  // fault.
  std::optional<std::string> output;
  std::string fault;  // what is wrong with it, or empty
};

Command command_of(const std::vector<std::string>& arguments) {
  Command command;
  bool options = true;
  const auto fault = [&command](std::string text) {
    // Only the first fault is kept, so later ones that merely follow from it, such as a missing
    // input after an unknown option, do not hide it.
    if (command.fault.empty()) {
      command.fault = std::move(text);
    }
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options && argument == "--") {
      options = false;
    } else if (options && (argument == "--help" || argument == "-h" || argument == "/?")) {
      command.help = true;
    } else if (options && argument == "--version") {
      command.version = true;
    } else if (options && argument.starts_with("-o")) {
      if (command.output) {
        fault("-o steht zweimal");
      } else if (argument.size() > 2) {
        command.output = argument.substr(2);
      } else if (i + 1 < arguments.size()) {
        // The next argument is taken whatever it looks like, even "--" or another option, and the
        // increment keeps the loop from reading it again.
        command.output = arguments[++i];
      } else {
        fault("-o ohne Ausgabedatei");
      }
    } else if (options && argument.size() > 1 && argument[0] == '-') {
      // A lone "-" is too short for this branch and is taken as the input file name.
      fault("unbekannte Option " + argument);
    } else if (!command.input.empty()) {
      fault("mehr als eine Eingabedatei: " + argument);
    } else if (argument.empty()) {
      fault("leerer Dateiname");
    } else {
      command.input = argument;
    }
  }
  if (command.input.empty()) {
    fault("keine Eingabedatei");
  }
  if (command.output && command.output->empty()) {
    fault("leerer Name nach -o");
  }
  return command;
}

// A file name as the host writes it: on POSIX, a "\" of a DOS habit is the
// separator "/", as for meldor.
std::string host_name(std::string name, NameStyle style) {
  if (style == NameStyle::posix) {
    std::replace(name.begin(), name.end(), '\\', '/');
  }
  return name;
}

// The listing in the file `name`, at most one byte more than the longest
// there may be, so that a longer one is told.
std::string read_listing(const std::string& name, FileSystem& files) {
  std::string text = read_up_to(files, name, longest_listing);
  // The size is that of the raw bytes, a byte order mark included, before any conversion.
  if (text.size() > longest_listing) {
    throw HostFailure(name + ": zu gross fuer eine Programmliste");
  }
  // A listing that an editor saved as UTF-8 with its mark in front is read
  // as such.
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  // Without the mark the bytes pass on unchanged. With it they go through UTF-16 to code page 437,
  // and invalid UTF-8 ends the run.
  if (std::string_view(text).starts_with(byte_order_mark)) {
    const auto wide = utf8_to_utf16(std::string_view(text).substr(byte_order_mark.size()));
    if (!wide) {
      throw HostFailure(name + ": kein UTF-8");
    }
    return utf16_to_cp437(*wide);
  }
  return text;
}

void report_errors(const assembly::Assembly& assembly, const std::string& name, Screen& screen) {
  // With 23 errors, 20 are printed and the last line tells of 3 more.
  const std::size_t shown = std::min(assembly.errors.size(), reported_errors);
  for (std::size_t i = 0; i < shown; ++i) {
    const assembly::Error& error = assembly.errors[i];
    std::string after = ":";
    after += std::to_string(error.line);
    after += ": ";
    after += assembly::error_text(error);
    after += "\n";
    screen.print_with_host_text("", name, after);
  }
  if (assembly.errors.size() > shown) {
    screen.print("meldor-as: und " + std::to_string(assembly.errors.size() - shown) +
                 " weitere Fehler\n");
  }
}

}  // namespace

int report_meldor_as_failure(Screen& screen, std::string_view text) {
  screen.print_with_host_text("meldor-as: ", text, "\n");
  return listing_faulty;
}

int run_meldor_as(const std::vector<std::string>& arguments, AssemblerHost& host) {
  const Command command = command_of(arguments);
  if (command.help) {
    host.output.write_text(help_text);
    return assembled;
  }
  if (command.version) {
    host.output.write_text(version_text);
    return assembled;
  }
  const std::string input = host_name(command.input, host.name_style);
  // The default name is derived from the input as typed, and host_name() then treats it just like
  // one given with -o.
  const std::string output =
      host_name(command.output.value_or(assembly::dat_file_name(command.input)), host.name_style);
  std::string fault = command.fault;
  // Without -o, an input PROG.DAT would be its own output. Case is ignored on every host, so names
  // that differ only in case are refused on POSIX too.
  if (fault.empty() && assembly::same_ignoring_case(input, output)) {
    fault = input + " waere Eingabe und Ausgabe zugleich";
  }
  if (!fault.empty()) {
    // The status this returns is dropped, since a wrong command line has its own, command_faulty.
    report_meldor_as_failure(host.screen, fault);
    host.screen.print(usage_line);
    return command_faulty;
  }

  const assembly::Assembly assembly = assembly::assemble(read_listing(input, host.files));
  if (!assembly.errors.empty()) {
    report_errors(assembly, input, host.screen);
    return listing_faulty;
  }
  host.outputs.replace_file(
      output, assembly::program_file(assembly.program, assembly::format_of_file_name(output)));
  host.screen.print_with_host_text(
      "Es wurden " + std::to_string(assembly.program.size()) + " Byte CCONTROL-Code in \"", output,
      "\" geschrieben.\n");
  return assembled;
}

}  // namespace meldor
