// How zidaza-census stops: SIGINT, SIGTERM and SIGHUP (on Windows, Ctrl-C
// and Ctrl-Break, through the console's control handler) ask a census to
// stop after the chunks it is on, so that the finished part can still be
// written; a second one ends the program at once, after removing the
// temporary files that were registered here. Defined in
// census_signals_posix.cc and census_signals_win32.cc, of which the build
// takes one.
#ifndef ZIDAZA_CENSUS_CENSUS_SIGNALS_H
#define ZIDAZA_CENSUS_CENSUS_SIGNALS_H

#include <filesystem>
#include <string>

#include "core/exit_status.h"

namespace zidaza::census {

// Installs the handlers of SIGINT, SIGTERM and SIGHUP, and ignores SIGPIPE
// so that a standard output with no reader is a failed write, reported like
// any other, rather than the end of the program. On Windows, installs the
// console's control handler: Ctrl-C counts as SIGINT, Ctrl-Break as
// SIGBREAK; the console's closing, a logoff or a shutdown, after which the
// system ends the program anyway, removes the temporary files at once.
void catch_stop_signals();

// The first stop signal caught since catch_stop_signals, or 0.
int stop_signal();

// What stopped the run, for a message: "Interrupt" for SIGINT (strsignal's
// words) on POSIX systems, "Ctrl-C" or "Ctrl-Break" on Windows.
std::string stop_name(int signal);

// The status of a run stopped by `signal` whose figures were written
// marked partial: the signal's own, so that a script can tell them apart.
core::ExitStatus partial_status(int signal);

// How many temporary files can be registered at once.
inline constexpr int kTemporarySlots = 4;

// Registers `path`, a temporary file of this run, to be removed by the
// handler of a second signal. Returns its slot, or -1 when the path is too
// long or every slot is taken (the file is then only removed as usual).
int remember_temporary(const std::filesystem::path& path);

// Forgets the file of `slot` (from remember_temporary; -1 is ignored): it
// was put in place or removed.
void forget_temporary(int slot);

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_SIGNALS_H
