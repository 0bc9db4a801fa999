/*
 * Pins the constant location tables that the engine reads. Rules over whole tables catch a broken
 * structure, such as a repeated offset or a key item in the wrong slot, and exact values for a few
 * rows catch slips that still fit those rules.
 */
#include "engine/location_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace zidaza::engine {
namespace {

TEST(LocationTable, StartingItemsHoldTheKnownCodeCounts) {
  std::map<int, int> counts;
  for (ItemCode code : starting_items) {
    ++counts[code];
  }
  // The counts add up to 37, one per location; comparing whole maps also fails on a code not
  // listed here, such as 4.
  const std::map<int, int> expected = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {5, 1},
                                       {6, 1}, {7, 2}, {8, 8}, {9, 21}};
  EXPECT_EQ(counts, expected);
}

TEST(LocationTable, OffsetsAreDistinctAndFallInTheirFourClusters) {
  // A set drops duplicates, so equal sizes mean that no two locations share a byte.
  std::set<std::int32_t> seen(rom_offset.begin(), rom_offset.end());
  EXPECT_EQ(seen.size(), rom_offset.size());

  struct Cluster {
    int first_row, last_row;
    std::int32_t low, high;
  };
  // Row ranges are inclusive and together cover 0 to 36. Offsets do not rise with the row: rows 26
  // to 30 lie above rows 31 to 36, so the largest offset is not in the last row.
  const Cluster clusters[] = {{0, 8, 0x63F1, 0x6446},
                              {9, 25, 0xA2EF, 0xA3B3},
                              {26, 30, 0x16223, 0x1624C},
                              {31, 36, 0x12293, 0x122C4}};
  for (const Cluster& cluster : clusters) {
    for (int row = cluster.first_row; row <= cluster.last_row; ++row) {
      const std::int32_t offset = rom_offset[static_cast<std::size_t>(row)];
      EXPECT_GE(offset, cluster.low) << "row " << row;
      EXPECT_LE(offset, cluster.high) << "row " << row;
    }
  }
  EXPECT_EQ(*std::max_element(rom_offset.begin(), rom_offset.end()), LARGEST_ROM_OFFSET);
  EXPECT_EQ(*std::min_element(rom_offset.begin(), rom_offset.end()), 0x63F1);
}

TEST(LocationTable, RequirementSlotsNameOnlyTheirOwnKeyItem) {
  for (std::size_t row = 0; row < NUM_LOCATIONS; ++row) {
    // A slot's position fixes its key item, in the order 0, 1, 7, 9: a 7 is valid in slot 2 only.
    for (std::size_t k = 0; k < REQ_SLOTS; ++k) {
      EXPECT_TRUE(req[row][k] == NO_ITEM || req[row][k] == key_items[k]) << "row " << row;
      EXPECT_TRUE(alt_req[row][k] == NO_ITEM || alt_req[row][k] == key_items[k]) << "row " << row;
    }
  }
}

TEST(LocationTable, OnlyKnownRowsHaveAnAlternativeOrNoRequirement) {
  const ReqRow none = {NO_ITEM, NO_ITEM, NO_ITEM, NO_ITEM};
  std::vector<std::size_t> with_alternative;
  std::vector<std::size_t> free_rows;
  for (std::size_t row = 0; row < NUM_LOCATIONS; ++row) {
    if (alt_req[row] != none) {
      with_alternative.push_back(row);
    }
    if (req[row] == none) {
      free_rows.push_back(row);
    }
  }
  EXPECT_EQ(with_alternative, (std::vector<std::size_t>{13, 14, 15, 16, 17, 18}));
  // These rows need nothing, so a key item must stand at one of them before any other location can
  // open.
  EXPECT_EQ(free_rows, (std::vector<std::size_t>{1, 2, 9}));
}

TEST(LocationTable, SpotChecksOfRows) {
  EXPECT_EQ(rom_offset[0], 0x6446);
  EXPECT_EQ(starting_items[0], 8);
  EXPECT_EQ(rom_offset[19], 0xA370);
  EXPECT_EQ(starting_items[19], 1);
  EXPECT_EQ(rom_offset[36], 0x122C4);
  EXPECT_EQ(req[5], (ReqRow{0, 1, NO_ITEM, 9}));
  EXPECT_EQ(req[13], (ReqRow{0, NO_ITEM, 7, 9}));
  EXPECT_EQ(alt_req[14], (ReqRow{NO_ITEM, 1, NO_ITEM, NO_ITEM}));
  EXPECT_EQ(alt_req[17], (ReqRow{0, 1, NO_ITEM, NO_ITEM}));
}

}  // namespace
}  // namespace zidaza::engine
