// The census of the seeds that pass a filter (--where), and the list of the
// first seeds of a range that pass it (--list, --from, --random), for
// organisers who want a seed with a given property.
#ifndef ZIDAZA_CENSUS_CENSUS_WHERE_H
#define ZIDAZA_CENSUS_CENSUS_WHERE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bulk/bulk_placement.h"
#include "census/census_figures.h"
#include "core/exit_status.h"
#include "core/result.h"
#include "core/seed_filter.h"
#include "engine/placement.h"

namespace zidaza::census {

// What --where, --list, --from and --random ask for.
struct WhereOptions {
  // --where: the filter; none counts every seed.
  std::optional<core::SeedFilter> filter;
  // --list: how many seeds to list; 0 for a census.
  std::uint64_t list = 0;
  // --from: the seed the list starts at.
  std::optional<std::uint32_t> from;
  // --random: the list starts at a random seed of the range.
  bool random = false;
};

// Fails with why the options cannot go together with a census of `first`
// to `last` (or a merge, or files).
core::Status where_conflict(const WhereOptions& options, std::uint32_t first, std::uint32_t last,
                            bool merge, bool files);

// The usage lines of these options.
extern const char* const kWhereUsage;

// The canonical text of `filter`, "" with none: what a census file and
// its summary say of it.
std::string where_text(const std::optional<core::SeedFilter>& filter);

// Whether a placed seed counts in a census of `filter` (every seed with
// none).
bool counts(const std::optional<core::SeedFilter>& filter, const bulk::PlacedSeed& placed);

// Fails with why census runs read from files cannot be merged because their
// filters differ.
core::Status filter_mismatch(const std::vector<Figures>& runs);

// The line that a census summary gives under a run of a filter: "  where
// spheres=5: 1,234 of the 1,000,000 seeds of the range pass (0.123 in
// 100)"; "" for a run of every seed.
std::string where_summary_line(const Figures& figures);

// What the SVG's heading of a run says of its filter, escaped for XML:
// " where spheres&gt;=4", or "" for a run of every seed.
std::string where_svg_text(const Figures& figures);

// How many seeds a run looked at: its whole range so far.
std::uint64_t seeds_scanned(const Figures& figures);

// A seed that the list found.
struct ListedSeed {
  std::uint32_t seed = 0;
  std::int32_t attempts = 0;
  engine::Placement placement{};
};

// What a list scan gave for one setting.
struct ListResult {
  engine::MoreUpgrades upgrades = engine::MoreUpgrades::off;
  std::uint32_t start = 0;
  // The seeds found, in scan order: from `start` up to the end of the
  // range, then from its beginning.
  std::vector<ListedSeed> found;
  std::uint64_t scanned = 0;
  // Stopped before it found enough or reached the whole range.
  bool interrupted = false;
  // The form of the bulk engine whose kernel placed the seeds, as the
  // kernel names itself; "" when none was placed.
  std::string form;
};

// What a list scan is asked for.
struct ListRequest {
  // The range, both ends included.
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  // The seed the scan starts at, within the range; it wraps around to
  // `first` after `last`.
  std::uint32_t start = 0;
  engine::MoreUpgrades upgrades = engine::MoreUpgrades::off;
  // The filter the seeds must pass; none: every seed does.
  std::optional<core::SeedFilter> filter;
  // How many seeds to find.
  std::uint64_t wanted = 0;
  unsigned threads = 1;
  // The form of the bulk engine that places the seeds.
  bulk::VectorUnit unit = bulk::VectorUnit::portable;
};

// A list scan: the first `request.wanted` seeds that pass its filter, in
// scan order; stops early once they are found, or when `stop()` says so
// (asked on the calling thread every few milliseconds). `progress(scanned,
// found)` is told between rounds. Fails with why a thread of the scan
// could not start (see run_workers).
core::Result<ListResult> list_seeds(
    const ListRequest& request, const std::function<bool()>& stop,
    const std::function<void(std::uint64_t, std::uint64_t)>& progress);

// The seed a list starts at: --from, a random seed of the range with
// --random, else `first`.
std::uint32_t list_start(const WhereOptions& options, std::uint32_t first, std::uint32_t last);

// The list as printed: a heading line, a line of column names, then one line
// per seed: the seed, its options ("u" or "-"), its check code, its
// spheres and its race line; when fewer were found than asked for, a line
// that says why; and last the line that names the form of the bulk engine
// that placed the seeds.
std::string list_text(const ListResult& result, std::uint32_t first, std::uint32_t last,
                      const WhereOptions& options);

// --list: prints the list of each setting of `settings` as it is settled,
// placed by the form `unit` of the bulk engine, with a progress line on
// standard error when it is a terminal. Returns core::ExitStatus::interrupted
// when `stop()` ended it, failure (with its message on standard error) when
// a thread could not start or standard output could not be written.
core::ExitStatus list_matching_seeds(std::uint32_t first, std::uint32_t last,
                                     const std::vector<engine::MoreUpgrades>& settings,
                                     unsigned threads, bulk::VectorUnit unit,
                                     const WhereOptions& options,
                                     const std::function<bool()>& stop);

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_WHERE_H
