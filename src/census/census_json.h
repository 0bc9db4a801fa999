// The census as JSON, for tools: a top-level list `runs`, one object per
// setting run, and the count of key location choices that pass the check.
// A run holds its range and setting (`first`, `last`, `upgrades`,
// `partial`), `seeds`, the attempts' sum and summary, `placement_hash`,
// `attempts` (from attempt count to seeds), `spheres` (from the number of
// spheres to seeds) and `item_at_location` (37 objects, in location order,
// from item code to seeds).
#ifndef ZIDAZA_CENSUS_CENSUS_JSON_H
#define ZIDAZA_CENSUS_CENSUS_JSON_H

#include <cstdint>
#include <string>
#include <vector>

#include "census/census_figures.h"
#include "core/result.h"

namespace zidaza::census {

// The most attempts that a census file may give one seed: far more than any
// seed takes, and few enough that the list of counts stays small.
inline constexpr std::uint64_t kMostAttempts = 1U << 16;

// The whole document, ending in a newline.
std::string census_json(const std::vector<Figures>& runs, const KeyLocationChoices& choices);

// What reading a census file gave: its runs, or else a message that says
// what is wrong with it.
using ReadRuns = core::Result<std::vector<Figures>>;

// Reads the runs of a document that census_json wrote; `name` is the file's
// name for the message, which also names the run and the field at fault.
// Checks every value's bounds before anything is made of it, and that the
// figures agree with one another.
ReadRuns read_census_json(const std::string& text, const std::string& name);

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_JSON_H
