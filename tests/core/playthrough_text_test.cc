/*
 * Checks three views of one playthrough, the walk that collects key items sphere by sphere until
 * nothing new opens: lines of text, a list of key item finds and a summary with counts. Each test
 * hands a placement to one of the functions and compares the result with values written out in
 * full. The same few placements come back in the tests, so the three views are held to the same
 * story. The expected counts rest on the engine's location table and its rules of access, and a
 * change there shifts them.
 */
#include "core/playthrough_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/location_table.h"

namespace zidaza::core {
namespace {

using Lines = std::vector<std::string>;

// Builds a placement in which only the given locations hold key items, as pairs of location and
// code. If a location is given twice, the later pair wins.
engine::Placement with_keys(std::initializer_list<std::pair<int, engine::ItemCode>> keys) {
  engine::Placement placement{};
  // The fill is needed because an empty placement holds 0 everywhere, and 0 is itself a key item.
  // Code 8 is not one, so it opens nothing.
  placement.fill(8);
  for (const auto& [loc, code] : keys) {
    placement[static_cast<std::size_t>(loc)] = code;
  }
  return placement;
}

TEST(PlaythroughLines, NameEachSpheresNewKeyItemsAndWhere) {
  struct Case {
    const char* title;
    engine::Placement placement;
    Lines lines;
  };
  // In each case the counts add up to the 37 locations, for instance 3 + 2 + 16 + 15 + 1 for the
  // copies. There the 0 at location 6 is not named, since 0 is held from sphere 1 on. Within a
  // sphere the items go by code, not by location: "1 at 19; 7 at 4". A count of one takes the
  // singular, "1 location" and "key item 1".
  const Case cases[] = {
      {"the table's own order",
       engine::starting_items,
       {"Sphere 0 (3 locations): 9 at 1, 9", "Sphere 1 (2 locations): 0 at 3",
        "Sphere 2 (16 locations): 1 at 19; 7 at 4", "Sphere 3 (16 locations): no new key item"}},
      // A copy of a key item already held is not new; two copies in one
      // sphere are both named.
      {"copies",
       with_keys({{1, 9}, {2, 9}, {3, 0}, {8, 0}, {4, 7}, {6, 0}, {14, 1}, {15, 1}}),
       {"Sphere 0 (3 locations): 9 at 1, 2", "Sphere 1 (2 locations): 0 at 3, 8",
        "Sphere 2 (16 locations): 7 at 4", "Sphere 3 (15 locations): 1 at 14, 15",
        "Sphere 4 (1 location): no new key item"}},
      {"nothing to collect",
       with_keys({}),
       {"Sphere 0 (3 locations): no new key item",
        "Never reached (34 locations): key items 0, 1, 7, 9 cannot be collected"}},
      // 1 stands only where 1 itself is needed.
      {"one key item locked away",
       with_keys({{1, 9}, {3, 0}, {4, 7}, {5, 1}}),
       {"Sphere 0 (3 locations): 9 at 1", "Sphere 1 (2 locations): 0 at 3",
        "Sphere 2 (16 locations): 7 at 4", "Sphere 3 (15 locations): no new key item",
        "Never reached (1 location): key item 1 cannot be collected"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(playthrough_lines(c.placement), c.lines) << c.title;
  }
}

TEST(KeyItemFinds, FollowThePlaythroughSphereBySphereInKeyItemOrder) {
  struct Find {
    std::int32_t sphere;
    engine::ItemCode item;
    std::vector<int> locations;
  };
  struct Case {
    const char* title;
    engine::Placement placement;
    std::vector<Find> finds;
  };
  // A sphere that brings no new key item has no entry: the table's own order runs to sphere 3, but
  // its last find is in sphere 2. With nothing to collect the list is empty, though sphere 0 still
  // has locations.
  const Case cases[] = {
      {"the table's own order",
       engine::starting_items,
       {{0, 9, {1, 9}}, {1, 0, {3}}, {2, 1, {19}}, {2, 7, {4}}}},
      // Only the sphere that first gives a key item names its copies.
      {"copies",
       with_keys({{1, 9}, {2, 9}, {3, 0}, {8, 0}, {4, 7}, {6, 0}, {14, 1}, {15, 1}}),
       {{0, 9, {1, 2}}, {1, 0, {3, 8}}, {2, 7, {4}}, {3, 1, {14, 15}}}},
      {"nothing to collect", with_keys({}), {}},
      {"one key item locked away",
       with_keys({{1, 9}, {3, 0}, {4, 7}, {5, 1}}),
       {{0, 9, {1}}, {1, 0, {3}}, {2, 7, {4}}}},
  };
  for (const Case& c : cases) {
    const std::vector<KeyItemFind> finds = key_item_finds(c.placement);
    // Must end the test on a mismatch, because the loop below uses the length of one list to index
    // the other.
    ASSERT_EQ(finds.size(), c.finds.size()) << c.title;
    for (std::size_t i = 0; i < finds.size(); ++i) {
      EXPECT_EQ(finds[i].sphere, c.finds[i].sphere) << c.title << " " << i;
      EXPECT_EQ(finds[i].item, c.finds[i].item) << c.title << " " << i;
      EXPECT_EQ(finds[i].locations, c.finds[i].locations) << c.title << " " << i;
    }
  }
}

// What the text's last line and the JSON's "complete", "never_reached" and
// "missing_key_items" both say, and each sphere's count of locations.
TEST(PlaythroughSummary, CountsEachSphereAndWhatIsNeverReached) {
  struct Case {
    const char* title;
    engine::Placement placement;
    std::vector<int> locations;
    bool complete;
    int never_reached;
    std::vector<engine::ItemCode> missing;
  };
  // The locations never reached are what the spheres leave of the 37: with no key items 37 - 3 =
  // 34, with key item 1 locked away 37 - 36 = 1. The missing key items are listed in order of
  // their code.
  const Case cases[] = {
      {"the table's own order", engine::starting_items, {3, 2, 16, 16}, true, 0, {}},
      {"nothing to collect", with_keys({}), {3}, false, 34, {0, 1, 7, 9}},
      {"one key item locked away",
       with_keys({{1, 9}, {3, 0}, {4, 7}, {5, 1}}),
       {3, 2, 16, 15},
       false,
       1,
       {1}},
  };
  for (const Case& c : cases) {
    const PlaythroughSummary summary = playthrough_summary(c.placement);
    std::vector<int> locations;
    for (std::size_t s = 0; s < summary.spheres.size(); ++s) {
      // Spheres must be numbered from 0 without a gap, so that a sphere's place in the list is
      // also its number.
      EXPECT_EQ(summary.spheres[s].sphere, static_cast<std::int32_t>(s)) << c.title;
      locations.push_back(summary.spheres[s].locations);
    }
    EXPECT_EQ(locations, c.locations) << c.title;
    EXPECT_EQ(summary.complete, c.complete) << c.title;
    EXPECT_EQ(summary.never_reached, c.never_reached) << c.title;
    EXPECT_EQ(summary.missing_key_items, c.missing) << c.title;
  }
}

}  // namespace
}  // namespace zidaza::core
