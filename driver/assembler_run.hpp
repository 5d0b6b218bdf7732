// One run of meldor-as: the annotated listing of a program read, assembled,
// and written as a DAT, CODE.TXT or binary program file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/output_files.hpp"

namespace meldor {

// The exit statuses of meldor-as.
inline constexpr int assembled = 0;       // the program written (or help, version)
inline constexpr int listing_faulty = 1;  // errors in the listing; nothing written
inline constexpr int command_faulty = 2;  // a wrong command line

// The most errors of a listing that a run reports.
inline constexpr std::size_t reported_errors = 20;

// The largest listing that meldor-as reads.
inline constexpr std::size_t longest_listing = std::size_t{16} * 1024 * 1024;

// Runs meldor-as on its `arguments` (UTF-8, without the program's name) and
// returns its exit status. A listing that is not there or cannot be read,
// and a program file that cannot be written, leave as HostFailure.
int run_meldor_as(const std::vector<std::string>& arguments, AssemblerHost& host);

// Says what ended the run ("meldor-as: TEXT", TEXT as a text of the host)
// and gives the status of a run that failed.
int report_meldor_as_failure(Screen& screen, std::string_view text);

}  // namespace meldor
