// Turns the item column into a random placement in which all four key items
// can be reached. This is the only code that draws from the generator; every
// draw and its order are fixed, so a seed always gives the same placement.
#ifndef ZIDAZA_ENGINE_PLACEMENT_H
#define ZIDAZA_ENGINE_PLACEMENT_H

#include <array>
#include <concepts>
#include <cstdint>
#include <span>

#include "engine/location_table.h"
#include "engine/reachability.h"

namespace zidaza::engine {

// Whether the first missiles become random upgrades before the shuffle.
enum class MoreUpgrades { off, on };

// Anything that yields non-negative draws as rand() does: the GlibcRandom of
// a run, or a scripted list of draws in a test.
template <class Source>
concept DrawSource = requires(Source& source) {
  { source.next() } -> std::convertible_to<std::int32_t>;
};

// One draw, reduced to the remainder of dividing it by n.
template <DrawSource Source>
inline std::int32_t draw_below(Source& source, std::int32_t n) {
  return static_cast<std::int32_t>(source.next()) % n;
}

// Exchanges two item codes; nothing changes when both are the same entry.
inline void swap_uc(ItemCode& a, ItemCode& b) {
  const ItemCode temp = a;
  a = b;
  b = temp;
}

// Turns the first MISSILE_REPLACEMENTS missiles, in location order, into
// upgrade_pool codes, one draw below NUM_UPGRADES each. No location after
// the last replaced missile is looked at.
template <DrawSource Source>
void replace_missiles(std::span<ItemCode, NUM_LOCATIONS> placement, Source& source) {
  std::int32_t replacements_left = MISSILE_REPLACEMENTS;
  for (ItemCode& entry : placement) {
    if (entry == ITEM_MISSILE) {
      entry = upgrade_pool[static_cast<std::size_t>(draw_below(source, NUM_UPGRADES))];
      --replacements_left;
    }
    if (replacements_left <= 0) {
      return;
    }
  }
}

// Exchanges each entry, in location order, with the entry at a draw below
// NUM_LOCATIONS. Always 37 draws; not a Fisher-Yates shuffle, on purpose.
template <DrawSource Source>
void shuffle_pass(std::span<ItemCode, NUM_LOCATIONS> placement, Source& source) {
  for (std::size_t i = 0; i < NUM_LOCATIONS; ++i) {
    const auto r = static_cast<std::size_t>(draw_below(source, NUM_LOCATIONS));
    swap_uc(placement[i], placement[r]);
  }
}

// Picks the one copy of each key item that the check follows: the copy hit by
// the last of its 37 draws that landed on one, else its lowest-indexed copy.
// Always 148 draws, one for every (location, key item) pair.
template <DrawSource Source>
KeyLocations choose_key_copies(std::span<const ItemCode, NUM_LOCATIONS> placement, Source& source) {
  KeyLocations key_loc = {-1, -1, -1, -1};
  for (std::int32_t i = 0; i < NUM_LOCATIONS; ++i) {
    const ItemCode here = placement[static_cast<std::size_t>(i)];
    for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
      const std::int32_t r = draw_below(source, NUM_LOCATIONS);
      if (placement[static_cast<std::size_t>(r)] == key_items[k]) {
        key_loc[k] = r;
      }
      if (here == key_items[k] && key_loc[k] == -1) {
        key_loc[k] = i;
      }
    }
  }
  return key_loc;
}

// Shuffles, then makes placement attempts until the four chosen copies can all
// be collected. Changes the placement in place; `source` must be freshly
// seeded and nothing else may draw from it meanwhile.
template <DrawSource Source>
void randomize_placement(std::span<ItemCode, NUM_LOCATIONS> placement, MoreUpgrades more_upgrades,
                         Source& source) {
  if (more_upgrades == MoreUpgrades::on) {
    replace_missiles(placement, source);
  }
  for (int pass = 0; pass < SHUFFLE_PASSES; ++pass) {
    shuffle_pass(placement, source);
  }
  for (;;) {
    shuffle_pass(placement, source);
    const KeyLocations key_loc = choose_key_copies(placement, source);
    if (check_reachability(key_loc) == 1) {
      return;
    }
  }
}

}  // namespace zidaza::engine

#endif  // ZIDAZA_ENGINE_PLACEMENT_H
