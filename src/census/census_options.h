// The command line of zidaza-census: a table of its options, read into the
// census's request (or the files of a merge) and where the figures go.
#ifndef ZIDAZA_CENSUS_CENSUS_OPTIONS_H
#define ZIDAZA_CENSUS_CENSUS_OPTIONS_H

#include <span>
#include <string>
#include <vector>

#include "census/census_run.h"
#include "census/census_where.h"
#include "core/result.h"

namespace zidaza::census {

// The usage text, ending in a newline.
extern const char* const kUsage;

enum class Action {
  // Count the seeds of `request`.
  census,
  // Add up the census files of `merge`.
  merge,
  help,
  version,
  // Neither --range nor --merge was given: print the usage, exit 2.
  usage,
};

struct Options {
  Action action = Action::usage;
  // The census to run; the command line fills it in directly.
  CensusRequest request;
  std::vector<std::string> merge;
  std::string json;
  std::string svg;
  // --where, --list, --from and --random.
  WhereOptions where;
};

// What reading the command line gave: the options, or the message that
// says what is wrong with it.
using ReadOptions = core::Result<Options>;

// Reads `args`, the program's name first. An option given twice, an option
// that --merge would ignore, a value that is not one of the option's and an
// unknown word are errors.
ReadOptions read_options(std::span<const char* const> args);

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_OPTIONS_H
