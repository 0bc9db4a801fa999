/*
 * Checks the fast census against figures reached by slower or separate ways: slow_figures, a
 * playthrough of each placement, and fixed numbers worked out beforehand. census_of runs a range
 * for both upgrade settings with a chosen number of threads and chunk size, and expect_same
 * compares two Figures field by field. Neither the threads, the chunks nor a split into merged
 * files may change a figure. A run stopped before it starts must still give a well-formed, empty
 * result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "census/census_figures.h"
#include "census/census_json.h"
#include "census/census_run.h"
#include "census/slow_figures.h"
#include "engine/placement.h"
#include "support/literal_rules.h"

namespace zidaza::census {
namespace {

using engine::MoreUpgrades;

// Uses EXPECT throughout, so one call reports each field that differs and not just the first.
void expect_same(const Figures& a, const Figures& b) {
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.last, b.last);
  EXPECT_EQ(a.upgrades, b.upgrades);
  EXPECT_EQ(a.partial, b.partial);
  EXPECT_EQ(a.seeds, b.seeds);
  // Trailing zero counts say nothing.
  AttemptCounts left = a.attempts;
  // Both copies are padded with zeros to the longer length: {0, 5} and {0, 5, 0, 0} both become
  // four counts long and compare equal.
  AttemptCounts right = b.attempts;
  left.resize(std::max(left.size(), right.size()));
  right.resize(left.size());
  EXPECT_EQ(left, right);
  EXPECT_EQ(a.attempts_total, b.attempts_total);
  EXPECT_EQ(a.max_attempts, b.max_attempts);
  EXPECT_EQ(a.max_attempts_seed, b.max_attempts_seed);
  EXPECT_EQ(a.spheres, b.spheres);
  EXPECT_EQ(a.item_at_location, b.item_at_location);
  EXPECT_EQ(a.placement_hash, b.placement_hash);
}

// The result holds the run with upgrades off first and the one with upgrades on second. A failed
// census gives an empty vector, so callers must check the size before they index it.
std::vector<Figures> census_of(std::uint32_t first, std::uint32_t last, unsigned threads,
                               std::uint32_t chunk_seeds) {
  CensusRequest request;
  request.first = first;
  request.last = last;
  request.settings = {MoreUpgrades::off, MoreUpgrades::on};
  request.threads = threads;
  request.chunk_seeds = chunk_seeds;
  request.unit = bulk::chosen_form().form->unit;
  CensusProgress progress;
  CensusResult result = run_census(request, progress);
  EXPECT_TRUE(result.ok()) << result.error();
  return result.value_or({});
}

TEST(Census, FiguresEqualTheSlowPath) {
  // Many small chunks over several threads, the last one short.
  const std::vector<Figures> runs = census_of(1, 4000, 3, 700);
  ASSERT_EQ(runs.size(), 2U);
  expect_same(runs[0], slow_figures(1, 4000, MoreUpgrades::off));
  expect_same(runs[1], slow_figures(1, 4000, MoreUpgrades::on));
  // The histogram's mean, median and percentiles from the counts.
  const AttemptSummary summary = summarize_attempts(runs[0]);
  EXPECT_NEAR(summary.mean, static_cast<double>(runs[0].attempts_total) / 4000, 1e-9);
  EXPECT_LE(summary.median, summary.p90);
  EXPECT_LE(summary.p90, summary.p99);
  EXPECT_LE(summary.p99, runs[0].max_attempts);
}

TEST(Census, SpheresAreThoseOfEachSeedsPlaythrough) {
  // Counted apart from the census's own sums: each seed's placement, its
  // playthrough, and the literal reading of the spheres.
  const std::vector<Figures> runs = census_of(1, 3000, 2, 500);
  ASSERT_EQ(runs.size(), 2U);
  for (const Figures& figures : runs) {
    SphereCounts expected{};
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
      const engine::Placement placement = engine::placement_for_seed(seed, figures.upgrades);
      const std::int32_t spheres = engine::playthrough(placement).num_spheres;
      // The engine's count is held against the literal rules before it is used, so an error shared
      // by census and engine would show here.
      ASSERT_EQ(spheres, zidaza::testing::literal_playthrough(placement).num_spheres);
      ++expected[static_cast<std::size_t>(spheres)];
    }
    EXPECT_EQ(figures.spheres, expected) << upgrades_name(figures.upgrades);
    // Every placement can be finished, in three to five spheres.
    EXPECT_EQ(expected[0] + expected[1] + expected[2], 0U);
  }
}

TEST(Census, SeedHashIsTheSameEverywhere) {
  // Worked out apart from this code, from the definition; two machines
  // compare their sums, so the words must be built the same on every one.
  EXPECT_EQ(seed_hash(1, MoreUpgrades::off, engine::starting_items), 0x67731CEF1D5688CFULL);
  // The second case takes the largest 32-bit seed, 2^32 - 1, with the other setting.
  EXPECT_EQ(seed_hash(4294967295U, MoreUpgrades::on, engine::starting_items),
            0x0EB0F09683A05CCDULL);
}

TEST(Census, HashChangesWhenTwoSeedsSwapTheirPlacements) {
  Figures figures = slow_figures(5, 6, MoreUpgrades::off);
  const std::uint64_t hash = figures.placement_hash;
  Figures swapped;
  // Seed 5 gets the placement of seed 6 and the other way round. A hash summed from the placements
  // alone would come out equal, so the seed itself has to enter it.
  bulk::PlacedSeed five{5, 1, engine::placement_for_seed(6, MoreUpgrades::off)};
  bulk::PlacedSeed six{6, 1, engine::placement_for_seed(5, MoreUpgrades::off)};
  add_seed(swapped, five);
  add_seed(swapped, six);
  EXPECT_NE(swapped.placement_hash, hash);
}

TEST(Census, MergedRangesEqualOneRun) {
  const std::vector<Figures> whole = census_of(100, 9000, 4, 1000);
  const std::vector<Figures> low = census_of(100, 4321, 2, 1000);
  // The second range starts right after 4321, with no gap and no overlap. The cut falls inside a
  // chunk of the whole run, whose chunks start at 100, 1100, 2100 and so on.
  const std::vector<Figures> high = census_of(4322, 9000, 2, 1000);
  const KeyLocationChoices choices{1, 1};
  // Through the files, as --merge reads them.
  const ReadRuns low_read = read_census_json(census_json(low, choices), "low");
  const ReadRuns high_read = read_census_json(census_json(high, choices), "high");
  ASSERT_TRUE(low_read.ok()) << low_read.error();
  ASSERT_TRUE(high_read.ok()) << high_read.error();
  for (std::size_t s = 0; s < 2; ++s) {
    expect_same(merge_figures((*low_read)[s], (*high_read)[s]), whole[s]);
  }
}

TEST(Census, StopLeavesAPartialPrefix) {
  CensusRequest request;
  request.first = 10;
  request.last = 100000;
  request.settings = {MoreUpgrades::on};
  request.chunk_seeds = 1000;
  CensusProgress progress;
  // Set before the run starts, so no chunk is counted. A stop is no error: the result is ok and
  // marked partial.
  progress.stop = true;
  const CensusResult result = run_census(request, progress);
  ASSERT_TRUE(result.ok()) << result.error();
  const std::vector<Figures>& none = *result;
  ASSERT_EQ(none.size(), 1U);
  EXPECT_TRUE(none[0].partial);
  EXPECT_EQ(none[0].seeds, 0U);
  // An empty prefix ends one before its first seed: 10 - 1 = 9.
  EXPECT_EQ(none[0].last, 9U);
}

TEST(Census, KeyLocationChoices) {
  const KeyLocationChoices choices = count_key_location_choices();
  // Four different locations picked in order out of 37: 1,585,080 ways.
  EXPECT_EQ(choices.ways, 37L * 36 * 35 * 34);
  EXPECT_EQ(choices.passing, 46644);
}

}  // namespace
}  // namespace zidaza::census
