// The page's seed search, a batch at a time, with either engine, against the
// single-seed engine looked at directly.
#include "web/seed_finder.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/placement.h"

namespace zidaza::web {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The first seed from `from` on (wrapping, skipping 0) that holds `code` at
// `location`, within `count` seeds; 0 when none.
std::uint32_t first_with(std::uint32_t from, std::uint32_t count, engine::MoreUpgrades upgrades,
                         engine::ItemCode code, std::size_t location) {
  std::uint32_t seed = from;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (engine::placement_for_seed(seed, upgrades)[location] == code) {
      return seed;
    }
    seed = seed == 0xFFFFFFFFU ? 1 : seed + 1;
  }
  return 0;
}

constexpr SeedEngine kEngines[] = {SeedEngine::single_seed, SeedEngine::bulk};

TEST(SeedFinder, FindsTheFirstSeedThatPassesAndWrapsAround) {
  struct Case {
    std::uint32_t from;
    std::uint32_t count;
    engine::MoreUpgrades upgrades;
  };
  const Case cases[] = {
      {1, 2000, engine::MoreUpgrades::off},
      {1000, 2000, engine::MoreUpgrades::on},
      // From the last seed on to 1, 2, ...
      {4294967290U, 2000, engine::MoreUpgrades::off},
      // Across the end, with more upgrades. Many seeds of a batch pass,
      // and the bulk engine hands its seeds over out of order.
      {4294967200U, 20000, engine::MoreUpgrades::on},
  };
  for (const SeedEngine seed_engine : kEngines) {
    for (const Case& c : cases) {
      SCOPED_TRACE(seed_engine == SeedEngine::bulk ? "bulk" : "single seed");
      const std::uint32_t seed = first_with(c.from, c.count, c.upgrades, 1, 19);
      ASSERT_NE(seed, 0U) << c.from;
      const std::string json = find_seed(" 1@19 ", c.upgrades, c.from, c.count, seed_engine);
      const std::uint32_t scanned =
          (seed >= c.from ? seed - c.from : seed + (0xFFFFFFFFU - c.from)) + 1;
      EXPECT_TRUE(contains(json, "\"ok\": true")) << json;
      EXPECT_TRUE(contains(json, "\"filter\": \"1@19\"")) << json;
      EXPECT_TRUE(contains(json, "\"scanned\": " + std::to_string(scanned) + ",")) << json;
      EXPECT_TRUE(contains(json, "\"value\": " + std::to_string(seed) + ",")) << json;
      EXPECT_TRUE(contains(json, "\"next\": " + std::to_string(seed == 0xFFFFFFFFU ? 1 : seed + 1)))
          << json;
    }
  }
  // The seed found is shown as the seed line shows it, with its race line.
  for (const SeedEngine seed_engine : kEngines) {
    const std::string last =
        find_seed("spheres>=1", engine::MoreUpgrades::on, 4294967295U, 1, seed_engine);
    EXPECT_TRUE(contains(last, "\"seed\": -1,")) << last;
    EXPECT_TRUE(contains(last, "\"raceLine\": \"zidaza -1 u, check code ")) << last;
  }
}

TEST(SeedFinder, ABatchWithoutAPassingSeedSaysWhereToGoOn) {
  for (const SeedEngine seed_engine : kEngines) {
    const std::string json =
        find_seed("code=00000000", engine::MoreUpgrades::off, 4294967000U, 500, seed_engine);
    EXPECT_TRUE(contains(json, "\"scanned\": 500,")) << json;
    // 4294967000 + 500, wrapping past 4294967295 to 1 and skipping 0.
    EXPECT_TRUE(contains(json, "\"next\": 205,")) << json;
    EXPECT_TRUE(contains(json, "\"found\": null")) << json;
  }
}

TEST(SeedFinder, AFilterThatCannotBeReadIsTheConsolesMessage) {
  const std::string json = find_seed("7@x", engine::MoreUpgrades::off, 1, 10, SeedEngine::bulk);
  EXPECT_TRUE(contains(json, "\"ok\": false")) << json;
  EXPECT_TRUE(contains(json,
                       "\"error\": \"cannot read the filter word \\\"7@x\\\": a location is "
                       "a number from 0 to 36, or a group g1 to g4\\n  7@x\\n  ^^^\""))
      << json;
  EXPECT_FALSE(contains(json, "\"found\"")) << json;
}

}  // namespace
}  // namespace zidaza::web
