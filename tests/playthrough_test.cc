#include "engine/playthrough.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/location_table.h"
#include "support/literal_rules.h"

namespace zidaza::engine {
namespace {

// A placement with no key item at all: code 8 everywhere, then `keys`.
Placement with_keys(std::initializer_list<std::pair<int, ItemCode>> keys) {
  Placement placement{};
  placement.fill(8);
  for (const auto& [loc, code] : keys) {
    placement[static_cast<std::size_t>(loc)] = code;
  }
  return placement;
}

std::vector<int> locations_of_sphere(const Playthrough& result, int sphere) {
  std::vector<int> locations;
  for (int loc = 0; loc < NUM_LOCATIONS; ++loc) {
    if (result.sphere[static_cast<std::size_t>(loc)] == sphere) {
      locations.push_back(loc);
    }
  }
  return locations;
}

// The table's own order: 9 at 1 and 9 opens 3 and 8, where 0 stands; 0 and 9
// open 4 (7) and 19 (1); with all four every other location follows.
TEST(Playthrough, OfTheTablesOwnOrder) {
  constexpr Playthrough result = playthrough(starting_items);
  static_assert(result.num_spheres == 4 && result.collected == ALL_KEYS);
  EXPECT_EQ(locations_of_sphere(result, 0), (std::vector<int>{1, 2, 9}));
  EXPECT_EQ(locations_of_sphere(result, 1), (std::vector<int>{3, 8}));
  EXPECT_EQ(locations_of_sphere(result, 2),
            (std::vector<int>{4, 6, 7, 10, 19, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36}));
  EXPECT_EQ(locations_of_sphere(result, 3),
            (std::vector<int>{0, 5, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24, 25}));
  EXPECT_EQ(result.new_keys, (std::array<KeyMask, MAX_SPHERES>{0b1000, 0b0001, 0b0110, 0, 0}));
}

// Each sphere gives one key item that opens the next: the deepest layout
// there can be, spheres 0 to 4.
TEST(Playthrough, ReachesSphereFourWhenEachKeyItemOpensTheNext) {
  constexpr Placement chain = [] {
    Placement placement{};
    placement.fill(8);
    placement[1] = 9;   // needs nothing
    placement[3] = 0;   // needs 9
    placement[4] = 7;   // needs 0 and 9
    placement[14] = 1;  // needs 7, or else 1
    return placement;
  }();
  constexpr Playthrough result = playthrough(chain);
  static_assert(result.num_spheres == MAX_SPHERES && result.collected == ALL_KEYS);
  EXPECT_EQ(result.sphere[1], 0);
  EXPECT_EQ(result.sphere[3], 1);
  EXPECT_EQ(result.sphere[4], 2);
  EXPECT_EQ(result.sphere[14], 3);
  // Only location 5 needs 1 with no way around it.
  EXPECT_EQ(locations_of_sphere(result, 4), (std::vector<int>{5}));
  EXPECT_EQ(result.new_keys, (std::array<KeyMask, MAX_SPHERES>{0b1000, 0b0001, 0b0100, 0b0010, 0}));
}

TEST(Playthrough, LeavesWhatCannotBeReachedOutOfEverySphere) {
  struct Case {
    const char* title;
    Placement placement;
    std::int32_t num_spheres;
    KeyMask collected;
    std::size_t never_reached;
  };
  const Case cases[] = {
      // Only 1, 2 and 9 need nothing.
      {"no key item", with_keys({}), 1, 0, 34},
      // 0 needs 9 at every location, 9 stands where 9 is needed.
      {"0 and 9 locked behind each other", with_keys({{3, 0}, {8, 9}}), 1, 0, 34},
      // 9 opens 3 and 8; 0 then opens the locations that need 0 and 9, but
      // 1 and 7 stand behind themselves.
      {"1 and 7 locked away", with_keys({{2, 9}, {8, 0}, {0, 7}, {5, 1}}), 3, 0b1001, 16},
  };
  for (const Case& c : cases) {
    const Playthrough result = playthrough(c.placement);
    EXPECT_EQ(result.num_spheres, c.num_spheres) << c.title;
    EXPECT_EQ(result.collected, c.collected) << c.title;
    EXPECT_EQ(static_cast<std::size_t>(
                  std::count(result.sphere.begin(), result.sphere.end(), NEVER_REACHED)),
              c.never_reached)
        << c.title;
  }
}

// A copy that the placement's check would not follow still counts.
TEST(Playthrough, CountsEveryCopyOfAKeyItem) {
  // 0 stands at 6 (needs 0) and at 8 (needs 9): only the copy at 8 opens
  // anything.
  const Placement placement = with_keys({{9, 9}, {6, 0}, {8, 0}, {4, 7}, {14, 1}});
  const Playthrough result = playthrough(placement);
  EXPECT_EQ(result.collected, ALL_KEYS);
  EXPECT_EQ(result.sphere[8], 1);
  EXPECT_EQ(result.sphere[6], 2);
  EXPECT_EQ(result.new_keys[1], key_bit(0));
  // The second copy at 6 gives nothing new.
  EXPECT_EQ(result.new_keys[2], key_bit(7));
}

TEST(KeyBit, NamesEachKeyItemAndNothingElse) {
  for (int code = 0; code <= 0xFF; ++code) {
    const auto item = static_cast<ItemCode>(code);
    KeyMask expected = 0;
    for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
      expected |= item == key_items[k] ? 1U << k : 0U;
    }
    EXPECT_EQ(key_bit(item), expected) << code;
  }
}

// Against the literal reading, on placements drawn from a small generator of
// its own: mostly key items and the missile, so that deep layouts are common.
TEST(Playthrough, AgreesWithTheLiteralReadingOnDrawnPlacements) {
  std::uint32_t state = 12345;
  const auto next = [&state] {
    state = state * 1103515245U + 12345U;
    return state >> 16;
  };
  constexpr std::array<ItemCode, 7> kCodes = {0, 1, 7, 9, 8, 2, 0xFF};
  std::array<int, MAX_SPHERES + 1> seen{};
  for (int n = 0; n < 20000; ++n) {
    Placement placement{};
    // Few key items in some, many in others.
    const std::uint32_t spread = 3 + next() % 5;
    for (ItemCode& code : placement) {
      code = kCodes[std::min<std::size_t>(next() % (spread + 3), kCodes.size() - 1)];
    }
    const Playthrough result = playthrough(placement);
    const testing::LiteralPlaythrough want = testing::literal_playthrough(placement);
    ASSERT_EQ(result.num_spheres, want.num_spheres) << n;
    ASSERT_EQ(count_spheres(placement), want.num_spheres) << n;
    // Each key item first becomes available in the earliest sphere that
    // reaches a copy of it.
    const KeySpheres keys = key_spheres(placement);
    ASSERT_EQ(keys.num_spheres, want.num_spheres) << n;
    for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
      std::int32_t first = NEVER_REACHED;
      for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
        if (placement[loc] == key_items[k] && want.sphere[loc] >= 0 &&
            (first < 0 || want.sphere[loc] < first)) {
          first = want.sphere[loc];
        }
      }
      ASSERT_EQ(keys.first[k], first) << n << " key item " << int{key_items[k]};
    }
    for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
      ASSERT_EQ(result.sphere[loc], want.sphere[loc]) << n << " location " << loc;
    }
    KeyMask want_collected = 0;
    for (std::int32_t i = 0; i < want.collected_count; ++i) {
      want_collected |= key_bit(want.collected[static_cast<std::size_t>(i)]);
    }
    ASSERT_EQ(result.collected, want_collected) << n;
    ++seen[static_cast<std::size_t>(result.num_spheres)];
  }
  // The drawn placements cover every depth, so the comparison is not empty.
  for (std::size_t depth = 1; depth <= MAX_SPHERES; ++depth) {
    EXPECT_GT(seen[depth], 0) << depth << " spheres";
  }
}

}  // namespace
}  // namespace zidaza::engine
