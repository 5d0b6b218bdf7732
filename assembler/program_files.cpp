#include "assembler/program_files.hpp"

#include <algorithm>
#include <cctype>

namespace meldor::assembly {

namespace {

constexpr std::string_view line_end = "\r\n";

// The last part of a file name, behind its last separator of either style.
std::string_view last_part(std::string_view name) {
  const std::size_t separator = name.find_last_of("/\\:");
  return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

// Where the extension of `part` begins (its last dot, unless that is its
// first character), or its size.
std::size_t extension_at(std::string_view part) {
  const std::size_t dot = part.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? part.size() : dot;
}

void append_value(std::string& out, std::uint8_t value) {
  out += std::to_string(value);
  out += ' ';
}

std::string bin_file(std::span<const std::uint8_t> program) {
  std::string file(4, '\0');
  file.append(program.begin(), program.end());
  return file;
}

std::string code_txt_file(std::span<const std::uint8_t> program) {
  std::string file;
  for (const std::uint8_t value : program) {
    append_value(file, value);
  }
  file += line_end;
  return file;
}

// As the DOS compiler writes it: a line end after every 32nd value and one
// after the last (so an empty line follows a last line of 32), then the
// count of the system area's machine code, which is none. An empty program
// has neither, so that no line is read as a value.
std::string dat_file(std::span<const std::uint8_t> program) {
  constexpr std::size_t values_per_line = 32;
  std::string file = "CCTRL-BASIC";
  file += line_end;
  file += std::to_string(program.size());
  file += line_end;
  if (program.empty()) {
    return file;
  }
  for (std::size_t at = 0; at < program.size(); ++at) {
    append_value(file, program[at]);
    if ((at + 1) % values_per_line == 0) {
      file += line_end;
    }
  }
  file += line_end;
  file += "0";
  file += line_end;
  return file;
}

}  // namespace

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

ProgramFormat format_of_file_name(std::string_view name) {
  const std::string_view part = last_part(name);
  if (same_ignoring_case(part.substr(extension_at(part)), ".BIN")) {
    return ProgramFormat::bin;
  }
  if (same_ignoring_case(part, "CODE.TXT")) {
    return ProgramFormat::code_txt;
  }
  return ProgramFormat::dat;
}

std::string program_file(std::span<const std::uint8_t> program, ProgramFormat format) {
  switch (format) {
    case ProgramFormat::bin: return bin_file(program);
    case ProgramFormat::code_txt: return code_txt_file(program);
    case ProgramFormat::dat: return dat_file(program);
  }
  return {};
}

std::string dat_file_name(std::string_view name) {
  const std::string_view part = last_part(name);
  const std::size_t kept = name.size() - part.size() + extension_at(part);
  return std::string(name.substr(0, kept)) + ".DAT";
}

}  // namespace meldor::assembly
