// zidaza-census: the command line, the progress line, Ctrl-C, and the
// summary and files of a census or of a merge of census files.
#ifndef ZIDAZA_CENSUS_CENSUS_DRIVER_H
#define ZIDAZA_CENSUS_CENSUS_DRIVER_H

#include <span>

namespace zidaza::census {

// The command's exit statuses, in one place.
enum class ExitStatus : int {
  // The figures were printed and every file asked for was written.
  success = 0,
  // Invalid arguments, an unreadable or inconsistent input, or a file that
  // could not be written whole (none is left half written).
  failure = 1,
  // Stopped by Ctrl-C: the figures of the finished part were printed and
  // written, marked partial.
  interrupted = 130,
};

// Runs the command with `args`, the program's name first.
ExitStatus run(std::span<char*> args);

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_DRIVER_H
