// The census's figures against the rules read literally, seed by seed,
// apart from add_seed and the bulk engine.
#include "census/census_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "census/census_merge.h"
#include "census/census_run.h"
#include "support/literal_placement.h"
#include "support/literal_rules.h"

namespace zidaza::census {
namespace {

using engine::MoreUpgrades;

// The census of one setting over first to last, as the program makes it.
Figures census_of(std::uint32_t first, std::uint32_t last, MoreUpgrades upgrades) {
  CensusRequest request;
  request.first = first;
  request.last = last;
  request.settings = {upgrades};
  request.threads = 3;
  request.chunk_seeds = 97;
  CensusProgress progress;
  CensusResult result = run_census(request, progress);
  EXPECT_TRUE(result.ok()) << result.error();
  return result.value_or({Figures{}}).at(0);
}

// Each seed of a range placed by the literal rules.
std::vector<testing::LiteralRun> literal_runs(std::uint32_t first, std::uint32_t last,
                                              MoreUpgrades upgrades) {
  std::vector<testing::LiteralRun> runs;
  for (std::uint32_t seed = first; seed <= last; ++seed) {
    runs.push_back(testing::literal_placement_for_seed(seed, upgrades));
  }
  return runs;
}

TEST(CensusFigures, ItemsAndSpheresAreThoseOfTheLiteralRules) {
  for (const MoreUpgrades upgrades : {MoreUpgrades::off, MoreUpgrades::on}) {
    const Figures figures = census_of(1, 1500, upgrades);
    std::array<std::array<std::uint64_t, NUM_CODES>, engine::NUM_LOCATIONS> items{};
    SphereCounts spheres{};
    for (const testing::LiteralRun& run : literal_runs(1, 1500, upgrades)) {
      for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
        ASSERT_LT(run.placement[loc], NUM_CODES);
        ++items[loc][run.placement[loc]];
      }
      ++spheres[static_cast<std::size_t>(testing::literal_playthrough(run.placement).num_spheres)];
    }
    EXPECT_EQ(figures.item_at_location, items) << upgrades_name(upgrades);
    EXPECT_EQ(figures.spheres, spheres) << upgrades_name(upgrades);
    // Missiles (code 9) and every other code occur, so no code stands in
    // for another unseen.
    EXPECT_GT(items[0][9], 0U);
    EXPECT_GT(items[0][8], 0U);
  }
}

TEST(CensusFigures, PercentilesAreTheNearestRankOfTheSortedAttempts) {
  // Small ranges, where a percentile falls exactly on a rank and the next
  // seed's count differs.
  struct Case {
    std::uint32_t last;
    MoreUpgrades upgrades;
  };
  const Case cases[] = {{10, MoreUpgrades::off}, {20, MoreUpgrades::on}, {200, MoreUpgrades::off}};
  for (const Case& c : cases) {
    std::vector<std::int32_t> attempts;
    std::uint64_t total = 0;
    for (const testing::LiteralRun& run : literal_runs(1, c.last, c.upgrades)) {
      attempts.push_back(run.attempts);
      total += static_cast<std::uint64_t>(run.attempts);
    }
    std::sort(attempts.begin(), attempts.end());
    // The smallest count that at least p in 100 seeds stay within.
    const auto nearest_rank = [&](std::size_t p) {
      const std::size_t rank = std::max<std::size_t>(1, (p * attempts.size() + 99) / 100);
      return attempts[rank - 1];
    };
    const AttemptSummary summary = summarize_attempts(census_of(1, c.last, c.upgrades));
    EXPECT_EQ(summary.median, nearest_rank(50)) << c.last;
    EXPECT_EQ(summary.p90, nearest_rank(90)) << c.last;
    EXPECT_EQ(summary.p99, nearest_rank(99)) << c.last;
    EXPECT_DOUBLE_EQ(summary.mean, static_cast<double>(total) / c.last) << c.last;
  }
  // Seeds 1 to 10 without upgrades take 111, 30, 20, 20, 146, 2, 6, 18, 7
  // and 2 attempts: sorted, the 5th is 18, the 9th 111 and the 10th 146.
  const AttemptSummary ten = summarize_attempts(census_of(1, 10, MoreUpgrades::off));
  EXPECT_EQ(ten.median, 18);
  EXPECT_EQ(ten.p90, 111);
  EXPECT_EQ(ten.p99, 146);
  EXPECT_DOUBLE_EQ(ten.mean, 36.2);
}

TEST(CensusFigures, TieAtTheMostAttemptsKeepsTheLowestSeed) {
  const auto seed_with = [](std::uint32_t seed, std::int32_t attempts) {
    return bulk::PlacedSeed{seed, attempts, engine::starting_items};
  };
  // Seeds 3 and 4 both take 20 attempts, seed 5 fewer; in every order the
  // most is seed 3's. (Seeds 3 and 4 of the game take 20 attempts each too,
  // which the command's test pins.)
  const std::vector<std::vector<std::uint32_t>> orders = {{3, 4, 5}, {4, 3, 5}, {5, 4, 3}};
  for (const auto& order : orders) {
    Figures figures;
    for (const std::uint32_t seed : order) {
      figures.first = 3;
      add_seed(figures, seed_with(seed, seed == 5 ? 7 : 20));
    }
    EXPECT_EQ(figures.max_attempts, 20);
    EXPECT_EQ(figures.max_attempts_seed, 3U) << order[0];
  }
  // The same across a merge, whichever range holds the lower seed.
  Figures low;
  low.first = 3;
  low.last = 3;
  add_seed(low, seed_with(3, 20));
  Figures high;
  high.first = 4;
  high.last = 5;
  add_seed(high, seed_with(4, 20));
  add_seed(high, seed_with(5, 7));
  for (const auto& pair : {std::vector<Figures>{low, high}, std::vector<Figures>{high, low}}) {
    const Merged merged = merge_runs(pair);
    ASSERT_TRUE(merged.ok()) << merged.error();
    ASSERT_EQ(merged->size(), 1U);
    EXPECT_EQ((*merged)[0].max_attempts_seed, 3U);
    Figures added = pair[0];
    add_counts(added, pair[1]);
    EXPECT_EQ(added.max_attempts_seed, 3U);
  }
}

}  // namespace
}  // namespace zidaza::census
