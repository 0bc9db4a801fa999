#include "core/spoiler_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "engine/location_table.h"

namespace zidaza::core {
namespace {

using engine::alt_req;
using engine::ItemCode;
using engine::NO_ITEM;
using engine::NUM_LOCATIONS;
using engine::req;
using engine::ReqRow;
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
    EXPECT_LT(high[g] - low[g], 0x100) << "group " << g + 1;
    for (std::size_t other = 0; other < g; ++other) {
      EXPECT_TRUE(high[g] < low[other] || low[g] > high[other]) << g + 1 << " and " << other + 1;
    }
  }
}

TEST(LocationGroup, BoundariesFallBetweenClusters) {
  const std::array<std::pair<int, int>, 8> cases = {
      {{0, 1}, {8, 1}, {9, 2}, {25, 2}, {26, 3}, {30, 3}, {31, 4}, {36, 4}}};
  for (const auto& [index, group] : cases) {
    EXPECT_EQ(location_group(index), group) << "location " << index;
  }
}

TEST(ItemMark, MarksKeyItemsAndTheMissile) {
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

TEST(RequirementText, NamesEveryRequiredKeyItemOfEveryLocation) {
  for (int i = 0; i < NUM_LOCATIONS; ++i) {
    const std::string text = requirement_text(i);
    const std::string main_part = text.substr(0, text.find(" or "));
    const ReqRow& row = req[static_cast<std::size_t>(i)];
    std::string expected;
    for (const ItemCode slot : row) {
      if (slot != NO_ITEM) {
        expected += expected.empty() ? "" : " ";
        expected += std::to_string(slot);
      }
    }
    EXPECT_EQ(main_part, expected.empty() ? "none" : expected) << "location " << i;
    const bool has_alternative = std::any_of(alt_req[static_cast<std::size_t>(i)].begin(),
                                             alt_req[static_cast<std::size_t>(i)].end(),
                                             [](ItemCode c) { return c != NO_ITEM; });
    EXPECT_EQ(text.find(" or ") != std::string::npos, has_alternative) << "location " << i;
  }
}

TEST(SpoilerCells, ShowEachLocationInTheColumnsOrder) {
  // Worked out by hand from the location table, for the table's own order.
  struct Case {
    std::size_t index;
    SpoilerCells cells;
  };
  const Case cases[] = {
      {0, {"0", "0x6446", "1", "8", "", "7", "3"}},
      {1, {"1", "0x6432", "1", "9", "missile", "none", "0"}},
      {3, {"3", "0x640F", "1", "0", "key", "9", "1"}},
      {9, {"9", "0xA329", "2", "9", "missile", "none", "0"}},
      {13, {"13", "0xA318", "2", "7", "key", "0 7 9 or 0 1", "3"}},
      {19, {"19", "0xA370", "2", "1", "key", "0 9", "2"}},
      {26, {"26", "0x16223", "3", "9", "missile", "0", "2"}},
      {31, {"31", "0x12293", "4", "9", "missile", "0", "2"}},
      {36, {"36", "0x122C4", "4", "8", "", "0 9", "2"}},
  };
  const auto rows = spoiler_cells(engine::starting_items);
  for (const Case& c : cases) {
    EXPECT_EQ(rows[c.index], c.cells) << "location " << c.index;
  }
  // The cells follow the placement, not the table's starting codes. With the
  // only 0 moved behind 7, location 0 is never reached.
  engine::Placement moved = engine::starting_items;
  std::swap(moved[0], moved[3]);
  EXPECT_EQ(spoiler_cells(moved)[0], (SpoilerCells{"0", "0x6446", "1", "0", "key", "7", "-"}));
}

}  // namespace
}  // namespace zidaza::core
