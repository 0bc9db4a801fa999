// One run of zidaza-spoiler: the placement of a seed, shown without any
// cartridge image.
#ifndef ZIDAZA_SPOILER_SPOILER_DRIVER_H
#define ZIDAZA_SPOILER_SPOILER_DRIVER_H

#include <span>

#include "frontend/exit_status.h"

namespace zidaza::spoiler {

// Runs zidaza-spoiler on the command-line words `args`, the program's own
// name first: "SEED [u] [--csv]" in any order. The seed is read as zidaza
// reads it, the last one winning; a seed that reads as 0, or none, takes the
// clock, and the run says so. "u" or "more_upgrades" asks for more upgrades.
// Prints the seed line, the check code and the table on standard output, or
// with --csv the CSV there and the seed line and check code on standard
// error. --help prints the usage on standard output, --version the line
// "zidaza-spoiler VERSION"; any other word starting with "--" prints the usage
// on standard error and fails. Fails as well when the
// output cannot be written whole.
frontend::ExitStatus run(std::span<const char* const> args);

}  // namespace zidaza::spoiler

#endif  // ZIDAZA_SPOILER_SPOILER_DRIVER_H
