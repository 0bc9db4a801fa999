// zidaza-census: the command line, the progress line, Ctrl-C, and the
// summary and files of a census or of a merge of census files.
#ifndef ZIDAZA_CENSUS_CENSUS_DRIVER_H
#define ZIDAZA_CENSUS_CENSUS_DRIVER_H

#include <span>

#include "core/exit_status.h"

namespace zidaza::census {

// Runs the command with `args`, the program's name first. Returns
// core::ExitStatus::interrupted, hung_up or terminated after the signal of
// that name, with the figures of the finished part printed and written,
// marked partial; failure when the summary cannot reach standard output
// (files::write_standard_output).
core::ExitStatus run(std::span<char*> args);

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_DRIVER_H
