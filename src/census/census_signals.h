// How zidaza-census stops: SIGINT, SIGTERM and SIGHUP ask a census to stop
// after the chunks it is on, so that the finished part can still be written;
// a second one ends the program at once, after removing the temporary files
// that were registered here.
#ifndef ZIDAZA_CENSUS_CENSUS_SIGNALS_H
#define ZIDAZA_CENSUS_CENSUS_SIGNALS_H

#include <filesystem>

namespace zidaza::census {

// Installs the handlers of SIGINT, SIGTERM and SIGHUP, and ignores SIGPIPE
// so that a standard output with no reader is a failed write, reported like
// any other, rather than the end of the program.
void catch_stop_signals();

// The first stop signal caught since catch_stop_signals, or 0.
int stop_signal();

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
