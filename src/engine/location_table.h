// The fixed knowledge the randomization rests on: the 37 places in the
// cartridge image where an item pickup is stored, what each holds when a run
// starts, and which key items must be collected before it can be reached.
#ifndef ZIDAZA_ENGINE_LOCATION_TABLE_H
#define ZIDAZA_ENGINE_LOCATION_TABLE_H

#include <array>
#include <cstdint>

namespace zidaza::engine {

// One byte naming what a pickup gives. Compared for equality only.
using ItemCode = std::uint8_t;

inline constexpr int NUM_LOCATIONS = 37;
inline constexpr int REQ_SLOTS = 4;
inline constexpr int NUM_KEY_ITEMS = 4;
inline constexpr int NUM_UPGRADES = 7;
inline constexpr int MISSILE_REPLACEMENTS = 11;
inline constexpr int SHUFFLE_PASSES = 5;

// The missile pickup, also key item 3.
inline constexpr ItemCode ITEM_MISSILE = 9;
// No item: an empty collected entry, or a requirement slot asking for nothing.
inline constexpr ItemCode NO_ITEM = 0xFF;

// Slot k of a requirement row holds key_items[k] when key item k must be
// collected first, otherwise NO_ITEM.
using ReqRow = std::array<ItemCode, REQ_SLOTS>;

// The item column of the location table: one item code per location index.
using Placement = std::array<ItemCode, NUM_LOCATIONS>;

// The key items in the order the copy choice and the check visit them.
inline constexpr std::array<ItemCode, NUM_KEY_ITEMS> key_items = {0, 1, 7, 9};

// Codes a missile may become with more upgrades, picked by index 0 to 6.
inline constexpr std::array<ItemCode, NUM_UPGRADES> upgrade_pool = {0, 1, 2, 3, 5, 6, 7};

// Byte offset of each location's item code in the image file, header
// included. All distinct; the largest is LARGEST_ROM_OFFSET.
inline constexpr std::array<std::int32_t, NUM_LOCATIONS> rom_offset = {
    0x6446,  0x6432,  0x641C,  0x640F,  0x6425,  0x63F1,  0x63FA,  0x6400,  0x6409,  0xA329,
    0xA332,  0xA33F,  0xA339,  0xA318,  0xA30F,  0xA309,  0xA303,  0xA2F5,  0xA2EF,  0xA370,
    0xA351,  0xA383,  0xA39F,  0xA396,  0xA3AD,  0xA3B3,  0x16223, 0x16231, 0x1623A, 0x16243,
    0x1624C, 0x12293, 0x122B4, 0x12299, 0x122A2, 0x122AB, 0x122C4,
};

// An image must be larger than this to hold every location.
inline constexpr std::int32_t LARGEST_ROM_OFFSET = 0x1624C;

// The item code each location holds when a run starts.
inline constexpr Placement starting_items = {
    8, 9, 8, 0, 7, 5, 9, 8, 2, 9, 9, 9, 9, 7, 9, 9, 9, 9, 9,
    1, 3, 8, 6, 9, 9, 9, 9, 8, 9, 8, 9, 9, 9, 9, 8, 9, 8,
};

namespace table_detail {
inline constexpr ItemCode N = NO_ITEM;
}  // namespace table_detail

// Requirement row of each location.
inline constexpr std::array<ReqRow, NUM_LOCATIONS> req = [] {
  using table_detail::N;
  return std::array<ReqRow, NUM_LOCATIONS>{{
      {N, N, 7, N}, {N, N, N, N}, {N, N, N, N}, {N, N, N, 9}, {0, N, N, 9}, {0, 1, N, 9},
      {0, N, N, N}, {0, N, N, N}, {N, N, N, 9}, {N, N, N, N}, {0, N, N, N}, {0, N, 7, N},
      {0, N, 7, N}, {0, N, 7, 9}, {N, N, 7, N}, {N, N, 7, N}, {N, N, 7, N}, {0, N, 7, 9},
      {0, N, 7, 9}, {0, N, N, 9}, {0, N, 7, 9}, {0, N, 7, 9}, {0, N, 7, 9}, {0, N, 7, 9},
      {0, N, 7, 9}, {0, N, 7, 9}, {0, N, N, N}, {0, N, N, 9}, {0, N, N, 9}, {0, N, N, 9},
      {0, N, N, N}, {0, N, N, N}, {0, N, N, N}, {0, N, N, 9}, {0, N, N, 9}, {0, N, N, 9},
      {0, N, N, 9},
  }};
}();

// Alternative requirement row of each location; four NO_ITEM means none.
inline constexpr std::array<ReqRow, NUM_LOCATIONS> alt_req = [] {
  using table_detail::N;
  std::array<ReqRow, NUM_LOCATIONS> rows{};
  for (ReqRow& row : rows) {
    row = {N, N, N, N};
  }
  rows[13] = {0, 1, N, N};
  rows[14] = {N, 1, N, N};
  rows[15] = {N, 1, N, N};
  rows[16] = {N, 1, N, N};
  rows[17] = {0, 1, N, N};
  rows[18] = {0, 1, N, N};
  return rows;
}();

}  // namespace zidaza::engine

#endif  // ZIDAZA_ENGINE_LOCATION_TABLE_H
