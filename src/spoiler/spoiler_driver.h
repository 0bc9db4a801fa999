// One run of zidaza-spoiler: the layout of a seed, or of an image, shown as
// a table with its playthrough, as CSV or as its check code alone, and the
// seed's IPS patch.
#ifndef ZIDAZA_SPOILER_SPOILER_DRIVER_H
#define ZIDAZA_SPOILER_SPOILER_DRIVER_H

#include <span>

#include "core/exit_status.h"

namespace zidaza::spoiler {

// Runs zidaza-spoiler on the command-line words `args`, the program's own
// name first, as its usage text (shown by --help) describes them: the words
// that do not start with "--" are read as zidaza reads its arguments, and
// the run's notes (seed line, check code) come before the table (or, with
// --csv and --check-code, go to standard error). --version prints
// "zidaza-spoiler VERSION". With --ips the patch is
// written before anything is printed. --poptracker DIR writes the tracker
// pack (spoiler_poptracker) into DIR and names each file written. Fails after printing why on an
// unknown
// "--" word, a flag without its file, words that do not go together, an
// image that cannot be read or is too small to hold every location, a patch
// that cannot be made or written (the file named is then left as it was), a
// file flag given twice, or
// output that cannot be written whole (files::write_standard_output: closed
// when the program started, a full stream or a pipe without reader, --help
// and --version included).
core::ExitStatus run(std::span<const char* const> args);

}  // namespace zidaza::spoiler

#endif  // ZIDAZA_SPOILER_SPOILER_DRIVER_H
