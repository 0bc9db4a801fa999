// The page's seed search, a batch at a time, with either engine, against the
// single-seed engine looked at directly.
#include "web/seed_finder.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/placement.h"
#include "support/parsed_json.h"

namespace zidaza::web {
namespace {

using testing::Json;
using testing::parsed_json;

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
      Json json = parsed_json(find_seed(" 1@19 ", c.upgrades, c.from, c.count, seed_engine));
      const std::uint32_t scanned =
          (seed >= c.from ? seed - c.from : seed + (0xFFFFFFFFU - c.from)) + 1;
      EXPECT_EQ(json["ok"], true) << json;
      EXPECT_EQ(json["filter"], "1@19") << json;
      EXPECT_EQ(json["scanned"], scanned) << json;
      EXPECT_EQ(json["found"]["value"], seed) << json;
      EXPECT_EQ(json["next"], seed == 0xFFFFFFFFU ? 1 : seed + 1) << json;
    }
  }
  // The seed found is shown as the seed line shows it, with its race line.
  for (const SeedEngine seed_engine : kEngines) {
    Json last =
        parsed_json(find_seed("spheres>=1", engine::MoreUpgrades::on, 4294967295U, 1, seed_engine));
    EXPECT_EQ(last["found"]["seed"], -1) << last;
    ASSERT_TRUE(last["found"]["raceLine"].is_string()) << last;
    EXPECT_TRUE(
        last["found"]["raceLine"].get<std::string>().starts_with("zidaza -1 u, check code "))
        << last;
  }
}

TEST(SeedFinder, ABatchWithoutAPassingSeedSaysWhereToGoOn) {
  for (const SeedEngine seed_engine : kEngines) {
    Json json = parsed_json(
        find_seed("code=00000000", engine::MoreUpgrades::off, 4294967000U, 500, seed_engine));
    EXPECT_EQ(json["scanned"], 500) << json;
    // 4294967000 + 500, wrapping past 4294967295 to 1 and skipping 0.
    EXPECT_EQ(json["next"], 205) << json;
    ASSERT_TRUE(json.contains("found")) << json;
    EXPECT_TRUE(json["found"].is_null()) << json;
  }
}

TEST(SeedFinder, AFilterThatCannotBeReadIsTheConsolesMessage) {
  Json json = parsed_json(find_seed("7@x", engine::MoreUpgrades::off, 1, 10, SeedEngine::bulk));
  EXPECT_EQ(json["ok"], false) << json;
  EXPECT_EQ(json["error"],
            "cannot read the filter word \"7@x\": a location is a number from 0 to 36, or a group "
            "g1 to g4\n  7@x\n  ^^^")
      << json;
  EXPECT_FALSE(json.contains("found")) << json;
}

}  // namespace
}  // namespace zidaza::web
