// The exact figures of a census over a range of seeds with one setting, made
// from the placed seeds in any order, and merged from ranges that meet.
#ifndef ZIDAZA_CENSUS_CENSUS_FIGURES_H
#define ZIDAZA_CENSUS_CENSUS_FIGURES_H

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bulk/bulk_placement.h"
#include "engine/location_table.h"
#include "engine/placement.h"
#include "engine/playthrough.h"

namespace zidaza::census {

// Item codes counted at each location: 0 to 9, every code the table holds.
inline constexpr std::size_t NUM_CODES = 10;

// How many seeds took each number of placement attempts: entry a is the
// count for a attempts (entry 0 is always 0).
using AttemptCounts = std::vector<std::uint64_t>;

// How many seeds' placements have each number of spheres, 0 to MAX_SPHERES:
// entry n is the count for n spheres.
using SphereCounts = std::array<std::uint64_t, engine::MAX_SPHERES + 1>;

// A run's figures. Every field but the range is a sum over the seeds, or
// the largest of them, so the figures of two ranges add up to those of both.
// A new per-seed figure goes here, into add_seed and into add_counts,
// and into the writers and the reader of census_json.cc.
struct Figures {
  std::uint32_t first = 0;
  // The last seed counted; with no seed yet, first - 1 (seeds is 0).
  std::uint32_t last = 0;
  engine::MoreUpgrades upgrades = engine::MoreUpgrades::off;
  // The filter of the seeds counted, in its own words (core::filter_text);
  // "" when every seed of the range is counted.
  std::string filter;
  // Stopped before the requested range was done: `last` is where it got to.
  bool partial = false;
  std::uint64_t seeds = 0;
  AttemptCounts attempts;
  std::uint64_t attempts_total = 0;
  std::int32_t max_attempts = 0;
  // The lowest seed that took max_attempts.
  std::uint32_t max_attempts_seed = 0;
  // The spheres of each seed's placement, as a player meets them.
  SphereCounts spheres{};
  // [location][code]: the seeds that place the code at the location.
  std::array<std::array<std::uint64_t, NUM_CODES>, engine::NUM_LOCATIONS> item_at_location{};
  // The sum, modulo 2^64, of seed_hash over the seeds.
  std::uint64_t placement_hash = 0;
  // The names of the forms of the bulk engine whose kernels placed the
  // range's seeds, as the kernels name themselves, in alphabetical order:
  // one for a run, more for a merge of runs on different processors.
  std::vector<std::string> forms;
};

// Adds `form` to the forms of `figures`, unless it is there.
void add_form(Figures& figures, std::string_view form);

// A 64-bit hash of one seed's placement that names the seed and the setting
// too, so that the sum over a range changes when two seeds' placements are
// exchanged: six words, each xored in, multiplied by an odd constant and
// folded (h = (h ^ w) * 0x9E3779B97F4A7C15, h ^= h >> 29), from h = 0: the
// seed with the setting (0 or 1) above it, then the 37 codes eight to a
// word, the lowest location in the lowest byte; then a final mix. The same
// on every machine.
std::uint64_t seed_hash(std::uint32_t seed, engine::MoreUpgrades upgrades,
                        std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement);

// Takes `attempts`, made by `seed`, as the most attempts of `figures` when it
// is more than the most so far, or as many from a lower seed: the lowest seed
// of the most attempts is kept, in whatever order the seeds come.
void take_most_attempts(Figures& figures, std::int32_t attempts, std::uint32_t seed);

// Counts one placed seed into `figures` (any order; the range is the
// caller's).
void add_seed(Figures& figures, const bulk::PlacedSeed& placed);

// Adds the counts and the forms of `from` into `into`, leaving the range
// alone.
void add_counts(Figures& into, const Figures& from);

// The figures of both ranges, which must have the same setting and meet:
// `later` starts right after `earlier` ends. Partial when either is.
Figures merge_figures(const Figures& earlier, const Figures& later);

// The spread of the attempts. A percentile p is the smallest count that at
// least p in 100 seeds stay within (nearest rank).
struct AttemptSummary {
  double mean = 0;
  std::int32_t median = 0;
  std::int32_t p90 = 0;
  std::int32_t p99 = 0;
};

// Summarizes the attempts of `figures`; all zeros with no seed.
AttemptSummary summarize_attempts(const Figures& figures);

// Every way of giving the four key items four different locations, and how
// many of them the reachability check accepts.
struct KeyLocationChoices {
  std::int64_t ways = 0;
  std::int64_t passing = 0;
};

// Counts them (some milliseconds).
KeyLocationChoices count_key_location_choices();

// "off" or "on".
const char* upgrades_name(engine::MoreUpgrades upgrades);

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_FIGURES_H
