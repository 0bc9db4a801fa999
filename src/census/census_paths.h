// The files of a census or a merge, checked before it starts, so that a
// run of many minutes does not end with nowhere to put its figures.
#ifndef ZIDAZA_CENSUS_CENSUS_PATHS_H
#define ZIDAZA_CENSUS_CENSUS_PATHS_H

#include <string>

#include "census/census_options.h"
#include "core/result.h"

namespace zidaza::census {

// Checks that every file of --merge is a regular file that exists, that
// --json and --svg do not name a directory, and that no output is also an
// input or the other output (also through links). Fails with the message
// of the first fault.
core::Status check_paths(const Options& options);

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_PATHS_H
