// The requirement test and the reachability check as the rules state them,
// written apart from the engine and as plainly as possible, so that the
// engine's fast forms can be checked against them. Header-only and free of
// any test framework: the tests, the fuzzers and the benchmark all use it.
#ifndef ZIDAZA_TESTS_SUPPORT_LITERAL_RULES_H
#define ZIDAZA_TESTS_SUPPORT_LITERAL_RULES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/location_table.h"
#include "engine/placement.h"
#include "engine/reachability.h"

namespace zidaza::testing {

namespace literal_detail {

inline std::size_t clamp_length(std::int32_t length, std::size_t size) {
  if (length <= 0) {
    return 0;
  }
  return static_cast<std::size_t>(length) < size ? static_cast<std::size_t>(length) : size;
}

inline bool contains(std::span<const engine::ItemCode> list, std::size_t count,
                     engine::ItemCode code) {
  for (std::size_t j = 0; j < count && j < list.size(); ++j) {
    if (list[j] == code) {
      return true;
    }
  }
  return false;
}

// A row is met when every one of its first `row_length` slots asks for
// nothing while at least one collected entry is looked at, or asks for a code
// among the entries looked at. A row shorter than `row_length` is not met.
inline bool row_met(std::span<const engine::ItemCode> collected, std::int32_t collected_length,
                    std::span<const engine::ItemCode> row, std::int32_t row_length) {
  if (row_length <= 0) {
    return true;
  }
  if (static_cast<std::size_t>(row_length) > row.size()) {
    return false;
  }
  const std::size_t looked_at = clamp_length(collected_length, collected.size());
  for (std::size_t i = 0; i < static_cast<std::size_t>(row_length); ++i) {
    const bool met =
        row[i] == engine::NO_ITEM ? looked_at > 0 : contains(collected, looked_at, row[i]);
    if (!met) {
      return false;
    }
  }
  return true;
}

}  // namespace literal_detail

// 1 when one of the first `length` entries of `list` (cut to the list) is
// `item`, otherwise 0.
inline std::int32_t literal_item_collected(engine::ItemCode item,
                                           std::span<const engine::ItemCode> list,
                                           std::int32_t length) {
  using namespace literal_detail;
  return contains(list, clamp_length(length, list.size()), item) ? 1 : 0;
}

// 1 when the requirement row is met, or else the alternative row asks for
// something and is met; otherwise 0.
inline std::int32_t literal_item_col(std::span<const engine::ItemCode> collected,
                                     std::span<const engine::ItemCode> req_row,
                                     std::span<const engine::ItemCode> alt_row,
                                     std::int32_t collected_length, std::int32_t row_length) {
  using namespace literal_detail;
  if (row_met(collected, collected_length, req_row, row_length)) {
    return 1;
  }
  bool asks = false;
  for (std::size_t i = 0; i < clamp_length(row_length, alt_row.size()); ++i) {
    asks = asks || alt_row[i] != engine::NO_ITEM;
  }
  return asks && row_met(collected, collected_length, alt_row, row_length) ? 1 : 0;
}

// The locations, in index order, that literal_item_col passes with exactly
// the key items of `held` collected (bit k for key_items[k]), in key item
// order.
inline std::vector<int> literal_reachable(unsigned held) {
  using namespace engine;
  std::array<ItemCode, REQ_SLOTS> collected = {NO_ITEM, NO_ITEM, NO_ITEM, NO_ITEM};
  std::size_t filled = 0;
  for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
    if ((held >> k & 1U) != 0) {
      collected[filled++] = key_items[k];
    }
  }
  std::vector<int> reached;
  for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
    if (literal_item_col(collected, req[loc], alt_req[loc], REQ_SLOTS, REQ_SLOTS) == 1) {
      reached.push_back(static_cast<int>(loc));
    }
  }
  return reached;
}

// What the literal check found: whether all four key items were collected,
// and the last sweep (1 to 37) that collected any, 0 when none did.
struct LiteralVerdict {
  std::int32_t accepted = 0;
  std::int32_t last_collecting_sweep = 0;
};

// The check as the rules state it: 37 sweeps, each visiting the key items in
// order and collecting one when its chosen location can be reached with what
// has been collected so far. A location outside the table is never reached.
inline LiteralVerdict literal_check(const engine::KeyLocations& key_loc) {
  using namespace engine;
  std::array<ItemCode, REQ_SLOTS> collected = {NO_ITEM, NO_ITEM, NO_ITEM, NO_ITEM};
  std::size_t count = 0;
  LiteralVerdict verdict;
  for (std::int32_t sweep = 1; sweep <= NUM_LOCATIONS; ++sweep) {
    for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
      if (literal_item_collected(key_items[k], collected, REQ_SLOTS) == 1) {
        continue;
      }
      const std::int32_t loc = key_loc[k];
      if (loc < 0 || loc >= NUM_LOCATIONS) {
        continue;
      }
      const auto row = static_cast<std::size_t>(loc);
      if (literal_item_col(collected, req[row], alt_req[row], REQ_SLOTS, REQ_SLOTS) == 1) {
        collected[count++] = key_items[k];
        verdict.last_collecting_sweep = sweep;
      }
    }
  }
  verdict.accepted = count == NUM_KEY_ITEMS ? 1 : 0;
  return verdict;
}

// The spheres as the rules state them: sphere 0 holds the locations that the
// requirement test passes with nothing collected; sphere n + 1 those that it
// newly passes once every key item standing at a location of spheres 0 to n
// is in the collected list. A sphere that adds no location ends the count.
struct LiteralPlaythrough {
  // The sphere of each location, -1 when it is never reached.
  std::array<std::int32_t, engine::NUM_LOCATIONS> sphere{};
  std::int32_t num_spheres = 0;
  // The collected list at the end, filled in the order the key items were
  // found (in location order within a sphere), NO_ITEM where unfilled.
  std::array<engine::ItemCode, engine::REQ_SLOTS> collected{};
  std::int32_t collected_count = 0;
};

inline LiteralPlaythrough literal_playthrough(
    std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement) {
  using namespace engine;
  LiteralPlaythrough result;
  result.sphere.fill(-1);
  result.collected = {NO_ITEM, NO_ITEM, NO_ITEM, NO_ITEM};
  // Every sphere holds one location at least, so there are never more
  // spheres than locations.
  for (std::int32_t s = 0; s < NUM_LOCATIONS; ++s) {
    std::array<bool, NUM_LOCATIONS> newly{};
    bool any = false;
    for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
      if (result.sphere[loc] == -1 &&
          literal_item_col(result.collected, req[loc], alt_req[loc], REQ_SLOTS, REQ_SLOTS) == 1) {
        newly[loc] = true;
        any = true;
      }
    }
    if (!any) {
      break;
    }
    result.num_spheres = s + 1;
    // The key items of this sphere join the list only after the whole sphere
    // is known: they open the next sphere, not this one.
    for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
      if (!newly[loc]) {
        continue;
      }
      result.sphere[loc] = s;
      const ItemCode code = placement[loc];
      bool is_key = false;
      for (const ItemCode key : key_items) {
        is_key = is_key || code == key;
      }
      if (is_key && literal_item_collected(code, result.collected, REQ_SLOTS) == 0) {
        result.collected[static_cast<std::size_t>(result.collected_count++)] = code;
      }
    }
  }
  return result;
}

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_LITERAL_RULES_H
