// zidaza-census: the command line, the progress line, Ctrl-C, and the
// summary and files of a census or of a merge of census files.
#ifndef ZIDAZA_CENSUS_CENSUS_DRIVER_H
#define ZIDAZA_CENSUS_CENSUS_DRIVER_H

#include <span>

#include "core/exit_status.h"

namespace zidaza::census {

// Runs the command with `args`, the program's name first.
// Returns core::ExitStatus::interrupted after Ctrl-C, with the figures of
// the finished part printed and written, marked partial.
core::ExitStatus run(std::span<char*> args);

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_DRIVER_H
