#include "bulk/bulk_placement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/glibc_random.h"
#include "engine/placement.h"

namespace zidaza::bulk {
namespace {

using engine::GlibcRandom;
using engine::MoreUpgrades;
using engine::Placement;
using engine::starting_items;

// Keeps every placed seed of a range, and how often each came.
class Collect final : public PlacementSink {
 public:
  Collect(std::uint32_t first, std::uint32_t last)
      : first_(first), placed_(std::uint64_t{last} - first + 1), times_(placed_.size()) {}

  void take(std::span<const PlacedSeed> placed) override {
    for (const PlacedSeed& seed : placed) {
      const std::uint64_t at = std::uint64_t{seed.seed} - first_;
      if (seed.seed < first_ || at >= placed_.size()) {
        ++outside_;
        continue;
      }
      placed_[at] = seed;
      ++times_[at];
    }
  }

  std::uint32_t first_;
  std::vector<PlacedSeed> placed_;
  std::vector<int> times_;
  int outside_ = 0;
};

// Places the range with every usable unit and compares each seed with
// randomize_placement.
void expect_bulk_equals_single(std::uint32_t first, std::uint32_t last) {
  for (const MoreUpgrades upgrades : {MoreUpgrades::off, MoreUpgrades::on}) {
    std::vector<Collect> collected;
    for (const VectorUnit unit : usable_vector_units()) {
      collected.emplace_back(first, last);
      place_seeds(first, last, upgrades, collected.back(), unit);
      ASSERT_EQ(collected.back().outside_, 0) << vector_unit_name(unit);
    }
    for (std::uint64_t seed = first; seed <= last; ++seed) {
      Placement placement = starting_items;
      GlibcRandom generator(static_cast<std::uint32_t>(seed));
      const std::int32_t attempts = randomize_placement(placement, upgrades, generator);
      for (std::size_t u = 0; u < collected.size(); ++u) {
        const std::size_t at = static_cast<std::size_t>(seed - first);
        const PlacedSeed& bulk = collected[u].placed_[at];
        ASSERT_EQ(collected[u].times_[at], 1)
            << vector_unit_name(usable_vector_units()[u]) << " seed " << seed;
        ASSERT_TRUE(bulk.placement == placement && bulk.attempts == attempts)
            << vector_unit_name(usable_vector_units()[u]) << " seed " << seed << " upgrades "
            << (upgrades == MoreUpgrades::on ? "on" : "off") << ": " << bulk.attempts << " vs "
            << attempts << " attempts";
      }
    }
  }
}

// Quick enough for every build, sanitizers included.
TEST(BulkPlacement, SmallRangesEqualSingleRuns) {
  // Fewer seeds than lanes, a single seed, and ranges that end mid-batch.
  expect_bulk_equals_single(1, 1);
  expect_bulk_equals_single(7, 9);
  expect_bulk_equals_single(1, 3001);
  expect_bulk_equals_single(4294967290U, 4294967295U);
}

TEST(BulkPlacement, SeedZeroActsAsOne) {
  Collect zero(0, 0);
  place_seeds(0, 0, MoreUpgrades::off, zero);
  Collect one(1, 1);
  place_seeds(1, 1, MoreUpgrades::off, one);
  EXPECT_EQ(zero.placed_[0].placement, one.placed_[0].placement);
}

TEST(BulkPlacement, UnitsAreNamedAndBaselineIsLast) {
  const auto units = usable_vector_units();
  ASSERT_FALSE(units.empty());
  EXPECT_EQ(units.back(), VectorUnit::baseline);
  EXPECT_EQ(units.front(), widest_vector_unit());
  for (const VectorUnit unit : units) {
    EXPECT_FALSE(std::string(vector_unit_name(unit)).empty());
    EXPECT_GE(vector_unit_lanes(unit), 4);
  }
}

// The exhaustive slices: every seed, both settings, every usable unit. They
// carry the label "exhaustive"; the sanitizer preset leaves them out.
class ExhaustiveSlice : public ::testing::TestWithParam<std::pair<std::uint32_t, std::uint32_t>> {};

TEST_P(ExhaustiveSlice, EverySeedEqualsItsSingleRun) {
  expect_bulk_equals_single(GetParam().first, GetParam().second);
}

// 1 to 10^6 in four parts, so that ctest runs them side by side.
INSTANTIATE_TEST_SUITE_P(
    Slices, ExhaustiveSlice,
    ::testing::Values(std::pair{1U, 250000U}, std::pair{250001U, 500000U},
                      std::pair{500001U, 750000U}, std::pair{750001U, 1000000U},
                      // Around 2^31, where the seed turns negative as a signed word.
                      std::pair{2147483648U - 125000U, 2147483647U + 125000U},
                      // The end of the seed space.
                      std::pair{4294967295U - 249999U, 4294967295U}));

}  // namespace
}  // namespace zidaza::bulk
