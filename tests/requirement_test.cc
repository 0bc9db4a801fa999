/*
 * Checks the two functions that decide whether a list of collected items opens a location. Fixed
 * cases pin the verdict of item_col, some on hand-written rows and some on the engine's own req
 * and alt_req tables, so an edit to those tables can change the expected values. Further tests
 * cover the list lookup by itself and then try item_col on every location.
 */
#include "engine/requirement.h"

#include <gtest/gtest.h>

#include <array>

namespace zidaza::engine {
namespace {

// Unused slots must be filled with this explicitly: slots left out of a List initializer become 0,
// which is itself an item code.
constexpr ItemCode N = NO_ITEM;
using List = std::array<ItemCode, 4>;

struct ColCase {
  const char* name;
  List collected;
  ReqRow req_row;
  ReqRow alt_row;
  std::int32_t collected_length;
  std::int32_t row_length;
  std::int32_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of ColCase.
void PrintTo(const ColCase& c, std::ostream* os) { *os << c.name; }

class ItemColTest : public ::testing::TestWithParam<ColCase> {};

TEST_P(ItemColTest, Verdict) {
  const ColCase& c = GetParam();
  EXPECT_EQ(item_col(c.collected, c.req_row, c.alt_row, c.collected_length, c.row_length),
            c.expected);
}

// Order and length are separate matters: on row 13, {9, 0, 7} passes with length 4, but {0, 7, 9}
// with length 2 fails because the 9 is not looked at.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemColTest,
    ::testing::Values(
        ColCase{"free_row_before_anything", {N, N, N, N}, {N, N, N, N}, {N, N, N, N}, 4, 4, 1},
        ColCase{"free_row_with_no_collected_entry_looked_at",
                {N, N, N, N},
                {N, N, N, N},
                {N, N, N, N},
                0,
                4,
                0},
        ColCase{
            "zero_row_length_passes_at_once", {N, N, N, N}, {0, 1, 7, 9}, {N, N, N, N}, 4, 0, 1},
        ColCase{"row14_with_0_only", {0, N, N, N}, req[14], alt_req[14], 4, 4, 0},
        ColCase{"row14_through_alternative", {0, 1, N, N}, req[14], alt_req[14], 4, 4, 1},
        ColCase{"row14_through_requirement", {7, N, N, N}, req[14], alt_req[14], 4, 4, 1},
        ColCase{"row13_order_plays_no_part", {9, 0, 7, N}, req[13], alt_req[13], 4, 4, 1},
        ColCase{"row13_through_alternative", {1, 0, N, N}, req[13], alt_req[13], 4, 4, 1},
        ColCase{"row13_half_met", {0, 7, N, N}, req[13], alt_req[13], 4, 4, 0},
        // An empty alternative would count as met, but is never tested.
        ColCase{"row3_empty_alternative_not_tested", {0, 1, 7, N}, req[3], alt_req[3], 4, 4, 0},
        ColCase{"row3_met", {9, N, N, N}, req[3], alt_req[3], 4, 4, 1},
        ColCase{"only_first_entries_are_looked_at", {0, 7, 9, N}, req[13], alt_req[13], 2, 4, 0},
        ColCase{"row5_needs_three", {0, 1, 9, N}, req[5], alt_req[5], 4, 4, 1},
        ColCase{"lengths_beyond_the_rows_never_pass", {0, 1, 7, 9}, req[1], alt_req[1], 4, 5, 0},
        ColCase{"negative_lengths", {0, 1, 7, 9}, req[1], alt_req[1], -3, -1, 1}),
    [](const ::testing::TestParamInfo<ColCase>& param_info) {
      // The name becomes part of the test's name, so each must be unique and use only letters,
      // digits and underscores.
      return std::string(param_info.param.name);
    });

TEST(ItemCollected, LooksAtTheFirstEntriesOnly) {
  const List list = {0, 1, N, N};
  const ItemCode nine = 9;
  const ItemCode one = 1;
  const ItemCode none = NO_ITEM;
  EXPECT_EQ(item_collected(nine, list, 4), 0);
  EXPECT_EQ(item_collected(one, list, 4), 1);
  // Code 1 sits at index 1, so 2 is the shortest length that finds it.
  EXPECT_EQ(item_collected(one, list, 2), 1);
  EXPECT_EQ(item_collected(one, list, 1), 0);
  EXPECT_EQ(item_collected(one, list, 0), 0);
  EXPECT_EQ(item_collected(one, list, -1), 0);
  // NO_ITEM is a code like any other here.
  EXPECT_EQ(item_collected(none, list, 4), 1);
  // The first NO_ITEM is at index 2, just past this length.
  EXPECT_EQ(item_collected(none, list, 2), 0);
  // A length past the list is cut to it rather than read beyond it.
  EXPECT_EQ(item_collected(nine, list, 1000), 0);
}

TEST(ItemCol, OnlyTurnsFromNoToYesAsTheListGrows) {
  // Every location, every growing list of key items in every order.
  std::array<ItemCode, 4> order = key_items;
  // std::next_permutation returns false after the last order, so starting from the sorted one is
  // what makes the loop visit them all.
  std::sort(order.begin(), order.end());
  do {
    for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
      List list = {N, N, N, N};
      std::int32_t before = item_col(list, req[loc], alt_req[loc], 4, 4);
      for (std::size_t n = 0; n < 4; ++n) {
        // The fourth write removes the last NO_ITEM, so a row met only by matching an empty slot
        // would fall from 1 to 0 here.
        list[n] = order[n];
        const std::int32_t after = item_col(list, req[loc], alt_req[loc], 4, 4);
        EXPECT_GE(after, before) << "location " << loc;
        before = after;
      }
      EXPECT_EQ(before, 1) << "location " << loc << " unreachable with every key item";
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

}  // namespace
}  // namespace zidaza::engine
