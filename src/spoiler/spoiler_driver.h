// One run of zidaza-spoiler: the placement of a seed, shown without any
// cartridge image.
#ifndef ZIDAZA_SPOILER_SPOILER_DRIVER_H
#define ZIDAZA_SPOILER_SPOILER_DRIVER_H

#include <span>

#include "core/exit_status.h"

namespace zidaza::spoiler {

// Runs zidaza-spoiler on the command-line words `args`, the program's own
// name first, as its usage text (shown by --help) describes them: the words
// that do not start with "--" are read as zidaza reads its arguments, and
// the run's seed line and check code come before the table (or, with --csv,
// go to standard error). --version prints "zidaza-spoiler VERSION". Fails
// after printing why on an unknown "--" word or when the output cannot be
// written whole.
core::ExitStatus run(std::span<const char* const> args);

}  // namespace zidaza::spoiler

#endif  // ZIDAZA_SPOILER_SPOILER_DRIVER_H
