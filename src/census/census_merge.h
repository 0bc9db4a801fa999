// --merge: the runs of several census files added up, setting by setting,
// into the figures of the ranges they cover together.
#ifndef ZIDAZA_CENSUS_CENSUS_MERGE_H
#define ZIDAZA_CENSUS_CENSUS_MERGE_H

#include <string>
#include <vector>

#include "census/census_figures.h"
#include "core/result.h"

namespace zidaza::census {

// The largest census file that is read; one is some kilobytes.
inline constexpr std::size_t kLargestCensusFile = 16U << 20;

// What a merge gave: one Figures per setting found, "off" first, or else
// the message that says what is wrong.
using Merged = core::Result<std::vector<Figures>>;

// Adds up `runs`, read from census files. The runs of one setting must
// cover ranges that meet, with neither gap nor overlap. The sum is partial
// only when its last range is: a partial run covers its range up to where
// it stopped, and the next range going on from there completes it.
Merged merge_runs(std::vector<Figures> runs);

// Reads the census files `names` (each a regular file, checked beforehand)
// and merges their runs.
Merged merge_files(const std::vector<std::string>& names);

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_MERGE_H
