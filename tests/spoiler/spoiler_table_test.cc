/*
 * Tests the pieces from which a spoiler listing is built: the check code of a layout, the groups
 * and marks, the texts for offsets and requirements, and the rows that bring them together. Some
 * expected values are fixed constants, and others are worked out again from the engine's tables,
 * so a change in either the code or the tables can show up here.
 */
#include "engine/spoiler_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zidaza::engine {
namespace {

Placement filled(ItemCode code) {
  Placement placement{};
  placement.fill(code);
  return placement;
}

// Values worked out independently from the definition of 32-bit FNV-1a, so
// that the code stays the same on every platform and in every front end.
TEST(CheckCode, IsFnv1aOfThePlacedCodes) {
  struct Case {
    const char* title;
    Placement placement;
    std::uint32_t code;
  };
  const Case cases[] = {
      {"starting items", starting_items, 0xA3353F8FU},
      {"all zero", filled(0), 0x2DFE038FU},
      {"all NO_ITEM", filled(NO_ITEM), 0xCBC7B0AAU},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_code(c.placement), c.code) << c.title;
  }
}

// A checksum that only added up the codes would not notice a trade; this one must depend on which
// location holds which code. The check needs the first two starting items to differ.
TEST(CheckCode, ChangesWhenTwoLocationsTrade) {
  Placement swapped = starting_items;
  std::swap(swapped[0], swapped[1]);
  EXPECT_EQ(check_code(swapped), 0x3D7265C9U);
}

TEST(CheckCode, PinnedForASeed) {
  // zidaza-spoiler 42 and the page show this code; a change here means the
  // same seed no longer gives the same layout.
  EXPECT_STREQ(check_code_text(check_code(placement_for_seed(42, MoreUpgrades::off))).c_str(),
               "94E21887");
}

// The text is always eight digits long, so small codes are padded: 0xABCD reads "0000ABCD".
TEST(CheckCodeText, KeepsLeadingZerosInUpperCase) {
  EXPECT_STREQ(check_code_text(0x0000ABCDU).c_str(), "0000ABCD");
  EXPECT_STREQ(check_code_text(0U).c_str(), "00000000");
  EXPECT_STREQ(check_code_text(0xFFFFFFFFU).c_str(), "FFFFFFFF");
}

TEST(LocationGroup, FollowsTheFourOffsetClusters) {
  // Each group's offsets lie close together, and no two groups overlap.
  std::array<std::int32_t, NUM_GROUPS> low{};
  // `low` starts at the largest 32-bit value and `high` at zero, so the first offset of a group
  // replaces both.
  std::array<std::int32_t, NUM_GROUPS> high{};
  low.fill(0x7FFFFFFF);
  for (int i = 0; i < NUM_LOCATIONS; ++i) {
    const int group = location_group(i);
    ASSERT_GE(group, 1);
    ASSERT_LE(group, NUM_GROUPS);
    // Groups count from 1 and the arrays from 0. The asserts above must come first, as they keep
    // this index in range.
    const auto g = static_cast<std::size_t>(group - 1);
    low[g] = std::min(low[g], rom_offset[static_cast<std::size_t>(i)]);
    high[g] = std::max(high[g], rom_offset[static_cast<std::size_t>(i)]);
  }
  for (std::size_t g = 0; g < NUM_GROUPS; ++g) {
    EXPECT_LT(high[g] - low[g], 0x100) << "group " << g + 1;
    // Comparing only with earlier groups covers each pair once. Two ranges are apart when one ends
    // before the other begins, whichever comes first in the image.
    for (std::size_t other = 0; other < g; ++other) {
      EXPECT_TRUE(high[g] < low[other] || low[g] > high[other]) << g + 1 << " and " << other + 1;
    }
  }
}

// The first and last location of each of the four groups, so a boundary moved by one in either
// direction fails.
TEST(LocationGroup, BoundariesFallBetweenClusters) {
  const std::array<std::pair<int, int>, 8> cases = {
      {{0, 1}, {8, 1}, {9, 2}, {25, 2}, {26, 3}, {30, 3}, {31, 4}, {36, 4}}};
  for (const auto& [index, group] : cases) {
    EXPECT_EQ(location_group(index), group) << "location " << index;
  }
}

TEST(ItemMark, MarksKeyItemsAndTheMissile) {
  // The counter is an int because a counter of one byte would wrap from 0xFF to 0 and never end
  // the loop.
  for (int code = 0; code <= 0xFF; ++code) {
    const auto item = static_cast<ItemCode>(code);
    const ItemMark expected = item == 9                             ? ItemMark::missile
                              : item == 0 || item == 1 || item == 7 ? ItemMark::key
                                                                    : ItemMark::none;
    EXPECT_EQ(item_mark(item), expected) << "code " << code;
  }
  EXPECT_STREQ(item_mark_text(ItemMark::key), "key");
  EXPECT_STREQ(item_mark_text(ItemMark::missile), "missile");
  EXPECT_STREQ(item_mark_text(ItemMark::none), "");
}

TEST(OffsetText, IsUpperCaseHexWithoutLeadingZeros) {
  EXPECT_STREQ(offset_text(0x63F1).c_str(), "0x63F1");
  EXPECT_STREQ(offset_text(0x1624C).c_str(), "0x1624C");
  EXPECT_STREQ(offset_text(0).c_str(), "0x0");
  EXPECT_STREQ(offset_text(0x7FFFFFFF).c_str(), "0x7FFFFFFF");
}

// Covers a single item, no requirement, several items, and rows with an alternative after " or ".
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
    EXPECT_STREQ(requirement_text(index).c_str(), text) << "location " << index;
  }
}

TEST(RequirementText, NamesEveryRequiredKeyItemOfEveryLocation) {
  for (int i = 0; i < NUM_LOCATIONS; ++i) {
    const std::string text = requirement_text(i).c_str();
    // Without an alternative, find returns npos and substr takes the whole text. For "0 7 9 or 0
    // 1" the main part is "0 7 9".
    const std::string main_part = text.substr(0, text.find(" or "));
    const ReqRow& row = req[static_cast<std::size_t>(i)];
    std::string expected;
    // Empty slots of the row hold NO_ITEM and are skipped; a row with nothing else must read
    // "none".
    for (const ItemCode slot : row) {
      if (slot != NO_ITEM) {
        expected += expected.empty() ? "" : " ";
        expected += std::to_string(slot);
      }
    }
    EXPECT_EQ(main_part, expected.empty() ? "none" : expected) << "location " << i;
    // An alternative row counts as present once any slot holds an item, and the text must contain
    // " or " in just those cases.
    const bool has_alternative = std::any_of(alt_req[static_cast<std::size_t>(i)].begin(),
                                             alt_req[static_cast<std::size_t>(i)].end(),
                                             [](ItemCode c) { return c != NO_ITEM; });
    EXPECT_EQ(text.find(" or ") != std::string::npos, has_alternative) << "location " << i;
  }
}

// The rows must come in location order, with row i describing location i. Upgrades are on here,
// unlike in the pinned check code test.
TEST(SpoilerRows, ShowThePlacementAtEachLocation) {
  const Placement placement = placement_for_seed(7, MoreUpgrades::on);
  const auto rows = spoiler_rows(placement);
  for (std::size_t i = 0; i < NUM_LOCATIONS; ++i) {
    EXPECT_EQ(rows[i].index, static_cast<int>(i));
    EXPECT_EQ(rows[i].offset, rom_offset[i]);
    EXPECT_EQ(rows[i].item, placement[i]);
    EXPECT_EQ(rows[i].mark, item_mark(placement[i]));
  }
}

}  // namespace
}  // namespace zidaza::engine
