// Every placement that a seed settles on can be completed as a player plays
// it: all four key items are reached, in at most five spheres. The check
// follows one chosen copy of each key item; play may use any copy, and more
// copies can only help. Seeds 1 to 100,000, with and without more upgrades,
// in shards that run side by side.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>

#include "engine/placement.h"
#include "engine/playthrough.h"
#include "support/literal_rules.h"

namespace zidaza::engine {
namespace {

constexpr std::uint32_t kSeeds = 100000;
// Shards of about a second each under the sanitizers.
constexpr std::uint32_t kShards = 20;

struct Shard {
  MoreUpgrades more_upgrades;
  std::uint32_t index;
};

void PrintTo(const Shard& shard, std::ostream* out) {
  *out << (shard.more_upgrades == MoreUpgrades::on ? "with u, " : "") << "shard " << shard.index;
}

class EverySeedCompletes : public ::testing::TestWithParam<Shard> {};

TEST_P(EverySeedCompletes, InAtMostFiveSpheres) {
  const Shard shard = GetParam();
  const std::uint32_t first = 1 + shard.index * (kSeeds / kShards);
  const std::uint32_t last = first + kSeeds / kShards - 1;
  std::array<std::uint32_t, MAX_SPHERES + 1> by_spheres{};
  for (std::uint32_t seed = first; seed <= last; ++seed) {
    const Placement placement = placement_for_seed(seed, shard.more_upgrades);
    const Playthrough result = playthrough(placement);
    ASSERT_EQ(result.collected, ALL_KEYS) << "seed " << seed;
    ASSERT_GE(result.num_spheres, 1) << "seed " << seed;
    ASSERT_LE(result.num_spheres, MAX_SPHERES) << "seed " << seed;
    ++by_spheres[static_cast<std::size_t>(result.num_spheres)];
    // The plain reading, which counts spheres without the bound the engine
    // relies on, finds the same number and all four key items too.
    const testing::LiteralPlaythrough literal = testing::literal_playthrough(placement);
    ASSERT_EQ(literal.num_spheres, result.num_spheres) << "seed " << seed;
    ASSERT_EQ(literal.collected_count, NUM_KEY_ITEMS) << "seed " << seed;
  }
  std::string counts;
  for (std::size_t n = 1; n <= MAX_SPHERES; ++n) {
    counts += " " + std::to_string(n) + " spheres: " + std::to_string(by_spheres[n]) + ";";
  }
  RecordProperty("spheres", counts);
  std::cout << "seeds " << first << " to " << last
            << (shard.more_upgrades == MoreUpgrades::on ? " with u:" : ":") << counts << "\n";
}

std::string shard_name(const ::testing::TestParamInfo<Shard>& info) {
  return std::string(info.param.more_upgrades == MoreUpgrades::on ? "upgrades_" : "plain_") +
         std::to_string(info.param.index);
}

constexpr std::array<Shard, 2 * kShards> kAllShards = [] {
  std::array<Shard, 2 * kShards> shards{};
  for (std::uint32_t i = 0; i < kShards; ++i) {
    shards[i] = {MoreUpgrades::off, i};
    shards[kShards + i] = {MoreUpgrades::on, i};
  }
  return shards;
}();

INSTANTIATE_TEST_SUITE_P(Seeds, EverySeedCompletes, ::testing::ValuesIn(kAllShards), shard_name);

}  // namespace
}  // namespace zidaza::engine
