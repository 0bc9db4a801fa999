// What every program does before anything else, so that the files it opens,
// the limits it meets and its standard output behave the same in every front
// end.
#ifndef ZIDAZA_FILES_START_UP_H
#define ZIDAZA_FILES_START_UP_H

#include <cstddef>
#include <span>
#include <string_view>

#include "files/platform.h"

namespace zidaza::files {

// Opens each of the standard descriptors 0 to 2 that is closed on the null
// device, so that no file opened later takes its number (and with it the
// program's messages), and makes a write beyond the file-size limit or into
// a pipe without reader fail (EFBIG, EPIPE) instead of ending the program
// with a signal. Remembers, for write_standard_output, whether standard
// output was closed. Returns which standard descriptors were closed.
ClosedStreams start_up();

// Writes `text` whole to standard output and flushes it: the one way every
// program's text reaches standard output. Returns false, with errno set,
// when it did not arrive: EBADF when standard output was closed when the
// program started (start_up put it on the null device), EPIPE when no one
// reads the pipe any more, ENOSPC when it is full, EIO when the stream
// failed without saying why. A stream that failed once fails every later
// write too, so that no text is lost silently after a failure.
bool write_standard_output(std::string_view text);

// The whole of a program's main: start_up, then `run` with the command line
// (the program's name first), whose exit status main returns.
template <typename Arg, typename Status>
int run_program(int argc, char** argv, Status (*run)(std::span<Arg>)) {
  start_up();
  return static_cast<int>(run(std::span<Arg>(argv, static_cast<std::size_t>(argc))));
}

}  // namespace zidaza::files

#endif  // ZIDAZA_FILES_START_UP_H
