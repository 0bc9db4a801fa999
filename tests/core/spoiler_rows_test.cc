/*
 * Pins the texts a spoiler listing shows for each location: offset, group, item, mark, what it
 * requires and the sphere it is reached in. The single pieces are tested first, partly by sweeping
 * all locations or codes and partly by picked rows. The last test then builds complete rows from a
 * placement, once for the table's own order and once after a swap that puts an item out of reach.
 */
#include "core/spoiler_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/location_table.h"

namespace zidaza::core {
namespace {

using engine::ItemCode;
using engine::NUM_LOCATIONS;
using engine::rom_offset;

TEST(CheckCodeText, KeepsLeadingZerosInUpperCase) {
  EXPECT_EQ(check_code_text(0x0000ABCDU), "0000ABCD");
  EXPECT_EQ(check_code_text(0U), "00000000");
  EXPECT_EQ(check_code_text(0xFFFFFFFFU), "FFFFFFFF");
}

TEST(LocationGroup, FollowsTheFourOffsetClusters) {
  // Each group's offsets lie close together, and no two groups overlap.
  std::array<std::int32_t, NUM_GROUPS> low{};
  std::array<std::int32_t, NUM_GROUPS> high{};
  // low starts at the largest signed 32-bit value and high at 0, so a group's first offset
  // replaces both.
  low.fill(0x7FFFFFFF);
  for (int i = 0; i < NUM_LOCATIONS; ++i) {
    const int group = location_group(i);
    ASSERT_GE(group, 1);
    ASSERT_LE(group, NUM_GROUPS);
    const auto g = static_cast<std::size_t>(group - 1);
    low[g] = std::min(low[g], rom_offset[static_cast<std::size_t>(i)]);
    high[g] = std::max(high[g], rom_offset[static_cast<std::size_t>(i)]);
  }
  for (std::size_t g = 0; g < NUM_GROUPS; ++g) {
    // Group 1, for example, runs from 0x63F1 to 0x6446, a span of 0x55.
    EXPECT_LT(high[g] - low[g], 0x100) << "group " << g + 1;
    // Comparing with earlier groups alone meets each pair once.
    for (std::size_t other = 0; other < g; ++other) {
      EXPECT_TRUE(high[g] < low[other] || low[g] > high[other]) << g + 1 << " and " << other + 1;
    }
  }
}

TEST(LocationGroup, BoundariesFallBetweenClusters) {
  // The pairs are the first and last location of each group, so a boundary moved by one fails on
  // one side.
  const std::array<std::pair<int, int>, 8> cases = {
      {{0, 1}, {8, 1}, {9, 2}, {25, 2}, {26, 3}, {30, 3}, {31, 4}, {36, 4}}};
  for (const auto& [index, group] : cases) {
    EXPECT_EQ(location_group(index), group) << "location " << index;
  }
}

TEST(ItemMark, MarksKeyItemsAndTheMissile) {
  // Counting in int lets the loop end after 0xFF; an 8-bit counter would wrap to 0 and never stop.
  for (int code = 0; code <= 0xFF; ++code) {
    const auto item = static_cast<ItemCode>(code);
    const ItemMark expected = item == 9                             ? ItemMark::missile
                              : item == 0 || item == 1 || item == 7 ? ItemMark::key
                                                                    : ItemMark::none;
    EXPECT_EQ(item_mark(item), expected) << "code " << code;
  }
  EXPECT_EQ(item_mark_text(ItemMark::key), "key");
  EXPECT_EQ(item_mark_text(ItemMark::missile), "missile");
  EXPECT_EQ(item_mark_text(ItemMark::none), "");
}

TEST(OffsetText, IsUpperCaseHexWithoutLeadingZeros) {
  EXPECT_EQ(offset_text(0x63F1), "0x63F1");
  EXPECT_EQ(offset_text(0x1624C), "0x1624C");
  EXPECT_EQ(offset_text(0), "0x0");
  EXPECT_EQ(offset_text(0x7FFFFFFF), "0x7FFFFFFF");
}

TEST(RequirementText, ListsTheRowAndItsAlternative) {
  // Codes side by side are all needed, and "or" separates two sets of which one is enough:
  // location 13 opens with 0, 7 and 9, or with 0 and 1. A location that needs nothing says "none".
  const std::array<std::pair<int, const char*>, 8> cases = {{
      {0, "7"},
      {1, "none"},
      {3, "9"},
      {5, "0 1 9"},
      {13, "0 7 9 or 0 1"},
      {14, "7 or 1"},
      {17, "0 7 9 or 0 1"},
      {36, "0 9"},
  }};
  for (const auto& [index, text] : cases) {
    EXPECT_EQ(requirement_text(index), text) << "location " << index;
  }
}

TEST(RequirementCodes, ListTheRowAndItsAlternative) {
  using Codes = std::vector<std::vector<ItemCode>>;
  // The same rows as codes, one inner list for each alternative. Location 1 expects a single empty
  // list, which asks for nothing, rather than no list at all.
  const std::array<std::pair<int, Codes>, 8> cases = {{
      {0, {{7}}},
      {1, {{}}},
      {3, {{9}}},
      {5, {{0, 1, 9}}},
      {13, {{0, 7, 9}, {0, 1}}},
      {14, {{7}, {1}}},
      {17, {{0, 7, 9}, {0, 1}}},
      {36, {{0, 9}}},
  }};
  for (const auto& [index, codes] : cases) {
    EXPECT_EQ(requirement_codes(index), codes) << "location " << index;
  }
}

// Columns are location, offset, group, item code, mark, requirement and sphere. Location 14 needs
// 7 or 1, both first found in sphere 2, so it is in sphere 3.
TEST(SpoilerCells, ShowEachLocationInTheColumnsOrder) {
  // Written out by hand from the location table, for the table's own order:
  // sphere 0 holds the free locations, with the missile found there sphere 1
  // those that ask for 9 alone, with 0 then sphere 2, and the rest sphere 3.
  const std::array<SpoilerCells, NUM_LOCATIONS> expected = {{
      {"0", "0x6446", "1", "8", "", "7", "3"},
      {"1", "0x6432", "1", "9", "missile", "none", "0"},
      {"2", "0x641C", "1", "8", "", "none", "0"},
      {"3", "0x640F", "1", "0", "key", "9", "1"},
      {"4", "0x6425", "1", "7", "key", "0 9", "2"},
      {"5", "0x63F1", "1", "5", "", "0 1 9", "3"},
      {"6", "0x63FA", "1", "9", "missile", "0", "2"},
      {"7", "0x6400", "1", "8", "", "0", "2"},
      {"8", "0x6409", "1", "2", "", "9", "1"},
      {"9", "0xA329", "2", "9", "missile", "none", "0"},
      {"10", "0xA332", "2", "9", "missile", "0", "2"},
      {"11", "0xA33F", "2", "9", "missile", "0 7", "3"},
      {"12", "0xA339", "2", "9", "missile", "0 7", "3"},
      {"13", "0xA318", "2", "7", "key", "0 7 9 or 0 1", "3"},
      {"14", "0xA30F", "2", "9", "missile", "7 or 1", "3"},
      {"15", "0xA309", "2", "9", "missile", "7 or 1", "3"},
      {"16", "0xA303", "2", "9", "missile", "7 or 1", "3"},
      {"17", "0xA2F5", "2", "9", "missile", "0 7 9 or 0 1", "3"},
      {"18", "0xA2EF", "2", "9", "missile", "0 7 9 or 0 1", "3"},
      {"19", "0xA370", "2", "1", "key", "0 9", "2"},
      {"20", "0xA351", "2", "3", "", "0 7 9", "3"},
      {"21", "0xA383", "2", "8", "", "0 7 9", "3"},
      {"22", "0xA39F", "2", "6", "", "0 7 9", "3"},
      {"23", "0xA396", "2", "9", "missile", "0 7 9", "3"},
      {"24", "0xA3AD", "2", "9", "missile", "0 7 9", "3"},
      {"25", "0xA3B3", "2", "9", "missile", "0 7 9", "3"},
      {"26", "0x16223", "3", "9", "missile", "0", "2"},
      {"27", "0x16231", "3", "8", "", "0 9", "2"},
      {"28", "0x1623A", "3", "9", "missile", "0 9", "2"},
      {"29", "0x16243", "3", "8", "", "0 9", "2"},
      {"30", "0x1624C", "3", "9", "missile", "0", "2"},
      {"31", "0x12293", "4", "9", "missile", "0", "2"},
      {"32", "0x122B4", "4", "9", "missile", "0", "2"},
      {"33", "0x12299", "4", "9", "missile", "0 9", "2"},
      {"34", "0x122A2", "4", "8", "", "0 9", "2"},
      {"35", "0x122AB", "4", "9", "missile", "0 9", "2"},
      {"36", "0x122C4", "4", "8", "", "0 9", "2"},
  }};
  const auto rows = spoiler_cells(engine::starting_items);
  for (std::size_t i = 0; i < NUM_LOCATIONS; ++i) {
    EXPECT_EQ(rows[i], expected[i]) << "location " << i;
  }
  // The cells follow the placement, not the table's starting codes. With the
  // only 0 moved behind 7, location 0 is never reached.
  engine::Placement moved = engine::starting_items;
  std::swap(moved[0], moved[3]);
  // Location 0 needs 7, but the 7s at locations 4 and 13 need 0 themselves, which now lies at
  // location 0, so its sphere is shown as "-". Location 3 still opens with 9 and keeps sphere 1.
  EXPECT_EQ(spoiler_cells(moved)[0], (SpoilerCells{"0", "0x6446", "1", "0", "key", "7", "-"}));
  EXPECT_EQ(spoiler_cells(moved)[3], (SpoilerCells{"3", "0x640F", "1", "8", "", "9", "1"}));
}

}  // namespace
}  // namespace zidaza::core
