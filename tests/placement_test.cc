#include "engine/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

#include "engine/glibc_random.h"
#include "support/literal_placement.h"
#include "support/literal_rules.h"
#include "support/pinned_placements.h"
#include "support/scripted_draws.h"

namespace zidaza::engine {
namespace {

using zidaza::testing::kPinnedPlacements;
using zidaza::testing::literal_placement_for_seed;
using zidaza::testing::LiteralRun;
using zidaza::testing::PinnedPlacement;
using zidaza::testing::RecordingDraws;
using zidaza::testing::ScriptedDraws;

std::map<int, int> code_counts(const Placement& placement) {
  std::map<int, int> counts;
  for (ItemCode code : placement) {
    ++counts[code];
  }
  return counts;
}

TEST(ReplaceMissiles, TurnsTheFirstElevenMissilesIntoDrawnUpgrades) {
  Placement placement = starting_items;
  ScriptedDraws draws({0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 2147483647});
  replace_missiles(placement, draws);
  EXPECT_EQ(draws.taken(), 11U);

  const std::size_t replaced[] = {1, 6, 9, 10, 11, 12, 14, 15, 16, 17, 18};
  // Draws reduced below 7: 7 -> 0, 8 -> 1, 13 -> 6, 2147483647 -> 1.
  const ItemCode expected_codes[] = {0, 1, 2, 3, 5, 6, 7, 0, 1, 7, 1};
  Placement expected = starting_items;
  for (std::size_t n = 0; n < 11; ++n) {
    expected[replaced[n]] = expected_codes[n];
  }
  EXPECT_EQ(placement, expected);
  EXPECT_EQ(std::count(placement.begin(), placement.end(), ITEM_MISSILE), 10);
}

TEST(ReplaceMissiles, ReplacesEveryMissileWhenThereAreFewerThanEleven) {
  Placement placement{};
  placement.fill(8);
  placement[5] = ITEM_MISSILE;
  placement[36] = ITEM_MISSILE;
  ScriptedDraws draws({6, 2});
  replace_missiles(placement, draws);
  EXPECT_EQ(draws.taken(), 2U);
  EXPECT_EQ(placement[5], 7);
  EXPECT_EQ(placement[36], 2);
}

TEST(ShufflePass, DrawsAtTheVisitedIndexChangeNothingButStillCount) {
  std::vector<std::int32_t> script(NUM_LOCATIONS);
  std::iota(script.begin(), script.end(), 0);
  // 37 + i reduces to i as well.
  script[10] += NUM_LOCATIONS;
  Placement placement = starting_items;
  ScriptedDraws draws(script);
  shuffle_pass(placement, draws);
  EXPECT_EQ(draws.taken(), 37U);
  EXPECT_EQ(placement, starting_items);
}

TEST(ShufflePass, EveryDrawRangesOverAllLocations) {
  // Swapping each entry with entry 0 in turn rotates the column by one.
  Placement placement{};
  std::iota(placement.begin(), placement.end(), ItemCode{0});
  ScriptedDraws draws(std::vector<std::int32_t>(NUM_LOCATIONS, 0));
  shuffle_pass(placement, draws);
  EXPECT_EQ(placement[0], 36);
  for (std::size_t i = 1; i < NUM_LOCATIONS; ++i) {
    EXPECT_EQ(placement[i], i - 1);
  }
}

TEST(BelowLocations, IsTheRemainderOfEveryDraw) {
  // The multiplication gives the quotient exactly below 2^31 (see its
  // comment); the places where it would first go wrong are the multiples of
  // 37 and the draws just below them, largest at the top of the range.
  std::vector<std::int32_t> draws = {0, 1, 36, 37, 38, 73, 74, 2147483647, 2147483646};
  for (std::int64_t q = 2147483647 / 37; q > 2147483647 / 37 - 2000; --q) {
    draws.push_back(static_cast<std::int32_t>(37 * q));
    draws.push_back(static_cast<std::int32_t>(37 * q - 1));
  }
  for (std::int64_t x = 0; x < 2147483647; x += 104729) {
    draws.push_back(static_cast<std::int32_t>(x));
  }
  for (const std::int32_t draw : draws) {
    ASSERT_EQ(below_locations(draw), static_cast<std::size_t>(draw % NUM_LOCATIONS)) << draw;
  }
}

// A column with 7 at locations 4 and 20, single copies of 0, 1 and 9, and
// filler everywhere else; location 0 holds filler, so draws of 0 hit nothing.
Placement two_sevens() {
  Placement placement{};
  placement.fill(8);
  placement[2] = 0;
  placement[3] = 1;
  placement[4] = 7;
  placement[20] = 7;
  placement[30] = ITEM_MISSILE;
  return placement;
}

// 148 draws that all land on location 0, except the given (i, k) draws.
std::vector<std::int32_t> copy_draws(std::initializer_list<std::array<std::int32_t, 3>> hits) {
  std::vector<std::int32_t> script(NUM_LOCATIONS * NUM_KEY_ITEMS, 0);
  for (const auto& [i, k, location] : hits) {
    script[static_cast<std::size_t>(i * NUM_KEY_ITEMS + k)] = location;
  }
  return script;
}

TEST(ChooseKeyCopies, LastLandingDrawWinsOverTheLowestCopy) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> script;
    std::int32_t expected_seven;
  };
  const Case cases[] = {
      {"no_draw_lands_takes_lowest_copy", copy_draws({}), 4},
      {"late_draw_on_20", copy_draws({{10, 2, 20}}), 20},
      {"early_draw_on_20_before_the_scan_reaches_4", copy_draws({{2, 2, 20}}), 20},
      {"draw_back_on_4_after_20", copy_draws({{10, 2, 20}, {30, 2, 4 + 37}}), 4},
      {"draw_for_another_key_item_does_not_count", copy_draws({{10, 1, 20}}), 4},
  };
  for (const Case& c : cases) {
    ScriptedDraws draws(c.script);
    const KeyLocations key_loc = choose_key_copies(two_sevens(), draws);
    EXPECT_EQ(draws.taken(), 148U) << c.name;
    EXPECT_EQ(key_loc[2], c.expected_seven) << c.name;
    // Single copies are followed whatever the draws.
    EXPECT_EQ(key_loc[0], 2) << c.name;
    EXPECT_EQ(key_loc[1], 3) << c.name;
    EXPECT_EQ(key_loc[3], 30) << c.name;
  }
}

TEST(ChosenCopiesPass, AgreesWithTheCheckOfTheChosenCopies) {
  // Placements with zero to many copies of each key item, and draws that
  // often land on one: the shortcut, which follows single copies without a
  // look and stops as soon as the verdict is plain, must judge every attempt
  // as the check of the whole copy choice does.
  std::uint64_t state = 88172645463325252ULL;
  const auto random = [&state](std::uint64_t below) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::int32_t>(state % below);
  };
  const ItemCode codes[] = {0, 1, 7, 9, 8, 9, 9, 2};
  int passing = 0;
  for (int round = 0; round < 100000; ++round) {
    Placement placement{};
    for (ItemCode& code : placement) {
      code = codes[random(round % 3 == 0 ? 4 : 8)];
    }
    std::vector<std::int32_t> script(NUM_LOCATIONS * NUM_KEY_ITEMS);
    for (std::int32_t& draw : script) {
      // Some draws far up the range, some small, some hitting copies.
      draw = random(2) == 0 ? random(2147483648ULL) : random(NUM_LOCATIONS) + 37 * random(1000);
    }
    const auto draw = [&script](std::size_t t) { return script[t]; };
    const auto code_at = [&placement](std::size_t loc) { return placement[loc]; };
    const bool expected = check_reachability(choose_with(placement, draw)) == 1;
    const std::uint64_t fields = any_copy_fields(placement);
    // Only attempts that the early rejection lets through come this far.
    if (collect_from_fields(fields) != ALL_KEYS) {
      ASSERT_FALSE(expected) << "round " << round;
      continue;
    }
    ASSERT_EQ(chosen_copies_pass(fields, plan_copy_choice(placement), code_at, draw), expected)
        << "round " << round;
    passing += expected ? 1 : 0;
  }
  // Both verdicts occur often.
  EXPECT_GT(passing, 1000);
}

TEST(PlanCopyChoice, KeyItemsWithMoreThanOneCopyMostFirst) {
  Placement placement{};
  placement.fill(ITEM_MISSILE);
  placement[0] = 0;
  placement[1] = 7;
  placement[2] = 7;
  placement[3] = 1;
  placement[4] = 1;
  placement[5] = 1;
  const CopyPlan plan = plan_copy_choice(placement);
  ASSERT_EQ(plan.count, 3U);
  EXPECT_EQ(plan.keys[0], 3);
  EXPECT_EQ(plan.keys[1], 1);
  EXPECT_EQ(plan.keys[2], 2);
  EXPECT_EQ(plan_copy_choice(starting_items).count, 2U);
}

TEST(CheckReachability, AgreesWithTheFullSweepsForEveryKindOfLocation) {
  // The verdict depends on the rows alone, so one location per distinct pair
  // of rows stands for all locations with those rows.
  std::vector<std::int32_t> representatives;
  for (std::int32_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
    const auto same_rows = [loc](std::int32_t other) {
      return req[static_cast<std::size_t>(other)] == req[static_cast<std::size_t>(loc)] &&
             alt_req[static_cast<std::size_t>(other)] == alt_req[static_cast<std::size_t>(loc)];
    };
    if (std::none_of(representatives.begin(), representatives.end(), same_rows)) {
      representatives.push_back(loc);
    }
  }
  for (std::int32_t a : representatives) {
    for (std::int32_t b : representatives) {
      for (std::int32_t c : representatives) {
        for (std::int32_t d : representatives) {
          const KeyLocations key_loc = {a, b, c, d};
          ASSERT_EQ(check_reachability(key_loc), zidaza::testing::literal_check(key_loc).accepted)
              << a << " " << b << " " << c << " " << d;
        }
      }
    }
  }
}

TEST(CheckReachability, ExactShareOfPassingChoices) {
  // Every way of giving the four key items four different locations.
  long passing = 0;
  long total = 0;
  for (std::int32_t a = 0; a < NUM_LOCATIONS; ++a) {
    for (std::int32_t b = 0; b < NUM_LOCATIONS; ++b) {
      for (std::int32_t c = 0; c < NUM_LOCATIONS; ++c) {
        for (std::int32_t d = 0; d < NUM_LOCATIONS; ++d) {
          if (a == b || a == c || a == d || b == c || b == d || c == d) {
            continue;
          }
          ++total;
          passing += check_reachability({a, b, c, d});
        }
      }
    }
  }
  EXPECT_EQ(total, 37L * 36 * 35 * 34);
  EXPECT_EQ(passing, 46644);
}

TEST(CheckReachability, NothingIsCollectedWithoutAFreeLocation) {
  // Only locations 1, 2 and 9 ask for nothing.
  EXPECT_EQ(check_reachability({3, 19, 4, 1}), 1);
  EXPECT_EQ(check_reachability({3, 19, 4, 6}), 0);
  EXPECT_EQ(check_reachability({2, 19, 4, 9}), 1);
  EXPECT_EQ(check_reachability({3, 19, 13, 6}), 0);
  EXPECT_EQ(check_reachability({-1, 19, 4, 1}), 0);
}

// Whether some choice of one copy per key item passes, tried one by one.
bool some_choice_passes(const Placement& placement) {
  std::array<std::vector<std::int32_t>, NUM_KEY_ITEMS> copies;
  for (std::int32_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
    for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
      if (placement[static_cast<std::size_t>(loc)] == key_items[k]) {
        copies[k].push_back(loc);
      }
    }
  }
  for (std::int32_t a : copies[0]) {
    for (std::int32_t b : copies[1]) {
      for (std::int32_t c : copies[2]) {
        for (std::int32_t d : copies[3]) {
          if (check_reachability({a, b, c, d}) == 1) {
            return true;
          }
        }
      }
    }
  }
  return false;
}

TEST(SomeCopiesMayPass, NeverRulesOutAPlacementThatCanPass) {
  int ruled_out = 0;
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    Placement placement = starting_items;
    GlibcRandom generator(seed);
    if (seed % 2 == 0) {
      replace_missiles(placement, generator);
    }
    shuffle_pass(placement, generator);
    const bool may_pass = some_copies_may_pass(placement);
    if (some_choice_passes(placement)) {
      ASSERT_TRUE(may_pass) << "seed " << seed;
    }
    ruled_out += may_pass ? 0 : 1;
  }
  // The shortcut only pays when it does rule placements out.
  EXPECT_GT(ruled_out, 1000);
}

TEST(CheckReachability, TableOrderPassesOnlyWithTheMissileAtAFreeLocation) {
  for (std::int32_t missile = 0; missile < NUM_LOCATIONS; ++missile) {
    if (starting_items[static_cast<std::size_t>(missile)] != ITEM_MISSILE) {
      continue;
    }
    ScriptedDraws draws(copy_draws({{36, 3, missile}}));
    const KeyLocations key_loc = choose_key_copies(starting_items, draws);
    EXPECT_EQ(key_loc, (KeyLocations{3, 19, 4, missile}));
    EXPECT_EQ(check_reachability(key_loc), missile == 1 || missile == 9 ? 1 : 0)
        << "missile at " << missile;
  }
}

constexpr MoreUpgrades kOff = MoreUpgrades::off;
constexpr MoreUpgrades kOn = MoreUpgrades::on;

// The pinned table itself: a literal reading of the rules on the C library's
// own rand gives every placement and every draw count in it.
TEST(PinnedPlacements, AreWhatTheLiteralRulesGiveOnTheCLibrarysRand) {
  if (!zidaza::testing::kCLibraryRandIsTheSeedsGenerator) {
    GTEST_SKIP() << "the C library's rand here is not the generator the seeds are made for";
  }
  for (const PinnedPlacement& pinned : kPinnedPlacements) {
    const LiteralRun run = literal_placement_for_seed(pinned.seed, pinned.more_upgrades);
    EXPECT_EQ(run.placement, pinned.placement) << "seed " << pinned.seed;
    EXPECT_EQ(run.draws, pinned.draws) << "seed " << pinned.seed;
  }
}

// The path the program takes: placement_for_seed, and the engine's own
// generator with its batched draws.
TEST(RandomizePlacement, PinnedSeedsGiveTheirPlacementsThroughTheProgramsPath) {
  for (const PinnedPlacement& pinned : kPinnedPlacements) {
    EXPECT_EQ(placement_for_seed(pinned.seed, pinned.more_upgrades), pinned.placement)
        << "seed " << pinned.seed;
    Placement placement = starting_items;
    GlibcRandom generator(pinned.seed);
    const std::int32_t attempts = randomize_placement(placement, pinned.more_upgrades, generator);
    EXPECT_EQ(placement, pinned.placement) << "seed " << pinned.seed;
    EXPECT_EQ(draws_of_run(attempts, pinned.more_upgrades), static_cast<std::int64_t>(pinned.draws))
        << "seed " << pinned.seed;
    // The generator stands just past the run's last draw.
    GlibcRandom fresh(pinned.seed);
    for (std::size_t n = 0; n < pinned.draws; ++n) {
      static_cast<void>(fresh.next());
    }
    EXPECT_EQ(generator.next(), fresh.next()) << "seed " << pinned.seed;
  }
}

// One draw at a time, through a source that has no batched path.
TEST(RandomizePlacement, PinnedSeedsGiveTheirPlacementsAfterTheirDrawsOneByOne) {
  for (const PinnedPlacement& pinned : kPinnedPlacements) {
    Placement placement = starting_items;
    RecordingDraws draws(pinned.seed);
    randomize_placement(placement, pinned.more_upgrades, draws);
    EXPECT_EQ(placement, pinned.placement) << "seed " << pinned.seed;
    EXPECT_EQ(draws.drawn().size(), pinned.draws) << "seed " << pinned.seed;
    // Each attempt makes 185 draws, five shuffles come first, and more
    // upgrades adds one draw per replaced missile.
    const std::size_t extra = pinned.more_upgrades == kOn ? 11 : 0;
    EXPECT_EQ((draws.drawn().size() - extra) % 185, 0U) << "seed " << pinned.seed;
  }
}

TEST(RandomizePlacement, EqualsTheLiteralRun) {
  for (const MoreUpgrades more_upgrades : {kOff, kOn}) {
    for (std::uint32_t n = 0; n < 1500; ++n) {
      // Small seeds, and seeds spread over the whole range.
      const std::uint32_t seed = n < 750 ? n + 1 : n * 5726623U;
      Placement placement = starting_items;
      GlibcRandom generator(seed);
      const std::int32_t attempts = randomize_placement(placement, more_upgrades, generator);
      GlibcRandom literal_generator(seed);
      const LiteralRun literal = zidaza::testing::literal_placement(
          more_upgrades, [&literal_generator] { return literal_generator.next(); });
      ASSERT_EQ(placement, literal.placement) << "seed " << seed;
      ASSERT_EQ(attempts, literal.attempts) << "seed " << seed;
    }
  }
}

TEST(RandomizePlacement, MoreUpgradesDrawsItsElevenReplacementsFirst) {
  for (std::uint32_t seed : {5U, 42U, 4294967295U}) {
    Placement placement = starting_items;
    RecordingDraws draws(seed);
    randomize_placement(placement, kOn, draws);
    // Replaying the first eleven draws by hand gives the upgraded column the
    // shuffles start from; the rest of the run is a run without the option
    // on that column.
    Placement upgraded = starting_items;
    ScriptedDraws first_eleven({draws.drawn().begin(), draws.drawn().begin() + 11});
    replace_missiles(upgraded, first_eleven);
    ScriptedDraws rest({draws.drawn().begin() + 11, draws.drawn().end()});
    randomize_placement(upgraded, kOff, rest);
    EXPECT_EQ(rest.taken(), draws.drawn().size() - 11);
    EXPECT_EQ(upgraded, placement) << "seed " << seed;
  }
}

TEST(RandomizePlacement, KeepsTheCodesItWasGiven) {
  const std::map<int, int> starting_counts = code_counts(starting_items);
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    Placement placement = starting_items;
    GlibcRandom generator(seed * 2654435761U);
    randomize_placement(placement, kOff, generator);
    ASSERT_EQ(code_counts(placement), starting_counts) << "seed " << seed;

    Placement upgraded = starting_items;
    GlibcRandom again(seed * 2654435761U);
    randomize_placement(upgraded, kOn, again);
    std::map<int, int> counts = code_counts(upgraded);
    ASSERT_EQ(counts[ITEM_MISSILE], 10) << "seed " << seed;
    int added = 0;
    for (const auto& [code, count] : counts) {
      if (code == ITEM_MISSILE) {
        continue;
      }
      const int before = starting_counts.count(code) != 0 ? starting_counts.at(code) : 0;
      ASSERT_GE(count, before) << "seed " << seed << " code " << code;
      if (count > before) {
        ASSERT_NE(std::find(upgrade_pool.begin(), upgrade_pool.end(), code), upgrade_pool.end());
      }
      added += count - before;
    }
    ASSERT_EQ(added, 11) << "seed " << seed;
  }
}

}  // namespace
}  // namespace zidaza::engine
