/*
 * Loads census files and joins their runs into one continuous range per setting. Text passes from
 * read_text through read_census_json into one pooled list, which merge_runs splits by setting,
 * sorts by first seed and folds together with merge_figures. The first failure at any stage ends
 * the whole merge with its message, so no partial result is returned.
 */
#include "census/census_merge.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "census/census_json.h"
#include "census/census_where.h"
#include "files/input_file.h"

namespace zidaza::census {
namespace {

using engine::MoreUpgrades;

// The text of the census file `name`, or the message of why it has none.
core::Result<std::string> read_text(const std::string& name) {
  files::InputFile file;
  if (!file.open(name)) {
    return core::failure("cannot read " + name + ": " + std::strerror(errno));
  }
  const std::int64_t length = file.measure();
  if (length < 0) {
    return core::failure("cannot read " + name + ": " + std::strerror(errno));
  }
  if (length == 0) {
    return core::failure(name + " is empty: not a census file");
  }
  // Tested before the buffer is made, so the length of a file cannot force a huge allocation.
  if (static_cast<std::uint64_t>(length) > kLargestCensusFile) {
    return core::failure(name + " is longer than 16 MiB: not a census file");
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
  const files::ReadResult read = file.read_start(bytes, length);
  switch (read.failure) {
    case files::ReadFailure::none:
      break;
    case files::ReadFailure::read:
      return core::failure("cannot read " + name + ": " + std::strerror(read.cause));
    case files::ReadFailure::ended:
    case files::ReadFailure::changed:
      return core::failure(name + " changed while it was read");
  }
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

Merged merge_runs(std::vector<Figures> runs) {
  // This comes before any adding because merge_figures keeps the filter of its first argument and
  // compares nothing.
  if (const core::Status mismatch = filter_mismatch(runs); !mismatch) {
    return core::failure(mismatch.error());
  }
  std::vector<Figures> merged;
  for (const MoreUpgrades upgrades : {MoreUpgrades::off, MoreUpgrades::on}) {
    std::vector<Figures> same;
    for (const Figures& run : runs) {
      // A run stopped before any seed was done covers nothing; a run of a
      // filter may count no seed of a range that it covered.
      if (run.upgrades == upgrades && seeds_scanned(run) > 0) {
        same.push_back(run);
      }
    }
    if (same.empty()) {
      continue;
    }
    // Once sorted, each run needs comparing only with the end of the total so far, whatever order
    // the files came in.
    std::sort(same.begin(), same.end(),
              [](const Figures& a, const Figures& b) { return a.first < b.first; });
    Figures total = same.front();
    for (std::size_t i = 1; i < same.size(); ++i) {
      // Widened to 64 bits so that a range ending at 4294967295 does not wrap to 0. After 1 to
      // 100, only a run starting at 101 passes.
      if (std::uint64_t{total.last} + 1 != same[i].first) {
        const bool overlap = total.last >= same[i].first;
        char text[200];
        // An overlap names the run just before, a gap the whole range joined so far: after 1 to
        // 100 and 101 to 200, a run from 150 is reported against 101 to 200, one from 250 against
        // 1 to 200.
        std::snprintf(
            text, sizeof text, "with more_upgrades %s, the ranges %u to %u and %u to %u %s",
            upgrades_name(upgrades), overlap ? same[i - 1].first : total.first, total.last,
            same[i].first, same[i].last, overlap ? "overlap" : "leave a gap between them");
        return core::failure(std::string(text));
      }
      total = merge_figures(total, same[i]);
    }
    // merge_figures marks the total partial if either side was, so the flag is set again after the
    // loop.
    total.partial = same.back().partial;
    merged.push_back(total);
  }
  if (merged.empty()) {
    return core::failure("the census files hold no seeds");
  }
  return merged;
}

Merged merge_files(const std::vector<std::string>& names) {
  std::vector<Figures> runs;
  for (const std::string& name : names) {
    const core::Result<std::string> text = read_text(name);
    if (!text) {
      return core::failure(text.error());
    }
    const ReadRuns read = read_census_json(*text, name);
    if (!read) {
      return core::failure(read.error());
    }
    runs.insert(runs.end(), read->begin(), read->end());
  }
  return merge_runs(std::move(runs));
}

}  // namespace zidaza::census
