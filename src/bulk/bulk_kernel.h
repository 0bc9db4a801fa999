// What the forms of the bulk engine share: the entry point of each form, the
// constant tables they work from, and every header that the forms' common
// source (bulk_lanes.h) needs, so that a form's file can include them all
// before it switches on its vector unit.
#ifndef ZIDAZA_BULK_BULK_KERNEL_H
#define ZIDAZA_BULK_BULK_KERNEL_H

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>

#include "bulk/bulk_placement.h"
#include "engine/glibc_random.h"
#include "engine/location_table.h"
#include "engine/placement.h"
#include "engine/playthrough.h"
#include "engine/reachability.h"

namespace zidaza::bulk::detail {

// The forms work on the engine's own table and constants throughout.
using namespace zidaza::engine;

// The locations of the missiles that the missile replacement turns into
// upgrades: the first MISSILE_REPLACEMENTS of the table's own column, which
// is where every run starts.
inline constexpr std::array<std::uint8_t, MISSILE_REPLACEMENTS> replaced_missiles = [] {
  std::array<std::uint8_t, MISSILE_REPLACEMENTS> locations{};
  std::size_t found = 0;
  for (std::size_t loc = 0; loc < NUM_LOCATIONS && found < locations.size(); ++loc) {
    if (starting_items[loc] == ITEM_MISSILE) {
      locations[found++] = static_cast<std::uint8_t>(loc);
    }
  }
  return locations;
}();

// The copies of each key item in the table's own column, and the copy plan
// of a run without more upgrades; key item kMissileKey is the missile, of
// which each upgrade takes one copy.
inline constexpr std::array<std::int32_t, NUM_KEY_ITEMS> starting_copies = [] {
  std::array<std::int32_t, NUM_KEY_ITEMS> copies{};
  for (const ItemCode code : starting_items) {
    for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
      copies[k] += code == key_items[k] ? 1 : 0;
    }
  }
  return copies;
}();
inline constexpr CopyPlan starting_plan = plan_copy_choice(starting_items);
inline constexpr std::size_t kMissileKey = 3;
static_assert(key_items[kMissileKey] == ITEM_MISSILE);

// The locations grouped by their reachable_with answers, which are all that
// the reachability check asks of a location: group[loc] is the group of loc,
// answers[g] the answers of group g, for the first `count` groups.
struct LocationGroups {
  std::array<std::uint8_t, NUM_LOCATIONS> group{};
  std::array<std::uint16_t, NUM_LOCATIONS> answers{};
  std::size_t count = 0;
};

inline constexpr LocationGroups location_groups = [] {
  LocationGroups groups;
  for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
    std::size_t g = 0;
    while (g < groups.count && groups.answers[g] != reachable_with[loc]) {
      ++g;
    }
    if (g == groups.count) {
      groups.answers[groups.count++] = reachable_with[loc];
    }
    groups.group[loc] = static_cast<std::uint8_t>(g);
  }
  return groups;
}();

// Every code a run's placement can hold is below 16, so that a table of 16
// entries, indexed by the code, covers them all.
inline constexpr std::size_t kCodeTable = 16;
static_assert([] {
  for (const ItemCode code : starting_items) {
    if (code >= kCodeTable) {
      return false;
    }
  }
  for (const ItemCode code : upgrade_pool) {
    if (code >= kCodeTable) {
      return false;
    }
  }
  return true;
}());

// For each code, the bit of the key item it is (key_bit), or 0.
inline constexpr std::array<std::uint8_t, kCodeTable> key_bit_of_code = [] {
  std::array<std::uint8_t, kCodeTable> bits{};
  for (std::size_t code = 0; code < kCodeTable; ++code) {
    bits[code] = static_cast<std::uint8_t>(key_bit(static_cast<ItemCode>(code)));
  }
  return bits;
}();

// For each set of key items (bit k for key item k), the bits of the low and
// the high 32 bits of collect_from_fields' fields that its key items fill:
// all 16 bits of field k for each key item k of the set.
inline constexpr std::array<std::uint32_t, 16> low_fields_of_keys = [] {
  std::array<std::uint32_t, 16> fields{};
  for (std::size_t keys = 0; keys < fields.size(); ++keys) {
    fields[keys] = ((keys & 1U) != 0 ? 0x0000FFFFU : 0U) | ((keys & 2U) != 0 ? 0xFFFF0000U : 0U);
  }
  return fields;
}();
inline constexpr std::array<std::uint32_t, 16> high_fields_of_keys = [] {
  std::array<std::uint32_t, 16> fields{};
  for (std::size_t keys = 0; keys < fields.size(); ++keys) {
    fields[keys] = low_fields_of_keys[keys >> 2];
  }
  return fields;
}();

// One lane's draws among the words of all lanes, as chosen_copy reads them:
// draw t comes from the word `stride` words after that of draw t - 1. Here,
// outside any form's target region, so that the engine's functions can take
// it in.
struct StridedDraws {
  const std::uint32_t* first;
  std::size_t stride;

  std::int32_t operator()(std::size_t t) const {
    return static_cast<std::int32_t>(first[t * stride] >> 1);
  }
};

// One lane's placement among placements held location by location: the code
// at loc is rows[loc * lanes + lane].
struct ColumnCodes {
  const ItemCode* rows;
  std::size_t lanes;
  std::size_t lane;

  ItemCode operator()(std::size_t loc) const { return rows[loc * lanes + lane]; }
};

// Each form places the seeds of a range as place_seeds does; the forms for
// particular vector units exist only where ZIDAZA_BULK_X86 is defined.
void place_seeds_baseline(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                          PlacementSink& sink);
void place_seeds_avx2(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                      PlacementSink& sink);
void place_seeds_avx512(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                        PlacementSink& sink);

}  // namespace zidaza::bulk::detail

#endif  // ZIDAZA_BULK_BULK_KERNEL_H
