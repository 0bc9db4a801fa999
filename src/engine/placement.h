// Turns the item column into a random placement in which all four key items
// can be reached. This is the only code that draws from the generator; every
// draw and its order are fixed, so a seed always gives the same placement.
#ifndef ZIDAZA_ENGINE_PLACEMENT_H
#define ZIDAZA_ENGINE_PLACEMENT_H

#include <array>
#include <concepts>
#include <cstdint>
#include <span>

#include "engine/glibc_random.h"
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

namespace placement_detail {

inline constexpr std::size_t kPassDraws = NUM_LOCATIONS;
inline constexpr std::size_t kChoiceDraws = std::size_t{NUM_LOCATIONS} * NUM_KEY_ITEMS;
inline constexpr std::size_t kAttemptDraws = kPassDraws + kChoiceDraws;
inline constexpr std::size_t kFirstPasses = SHUFFLE_PASSES;

// Room for `count` draws, rounded up to a whole number of 16.
template <std::size_t count>
using Draws = std::array<std::uint8_t, (count + 15) / 16 * 16>;

// Makes the next `count` draws below NUM_LOCATIONS into draws[0] onwards,
// all in one go where the source can.
template <std::size_t count, DrawSource Source>
inline void draw_locations(Source& source, Draws<count>& draws) {
  if constexpr (requires { source.template draws_below<NUM_LOCATIONS>(draws, count); }) {
    source.template draws_below<NUM_LOCATIONS>(draws, count);
  } else {
    for (std::size_t t = 0; t < count; ++t) {
      draws[t] = static_cast<std::uint8_t>(draw_below(source, NUM_LOCATIONS));
    }
  }
}

// Moves past the next `count` draws without reducing them.
template <std::size_t count, DrawSource Source>
inline void skip_draws(Source& source) {
  if constexpr (requires { source.discard(count); }) {
    source.discard(count);
  } else {
    for (std::size_t t = 0; t < count; ++t) {
      static_cast<void>(source.next());
    }
  }
}

// A shuffle pass given its 37 draws, from draws[first] on.
template <std::size_t size>
inline void shuffle_with(std::span<ItemCode, NUM_LOCATIONS> placement,
                         const std::array<std::uint8_t, size>& draws, std::size_t first) {
  for (std::size_t i = 0; i < NUM_LOCATIONS; ++i) {
    swap_uc(placement[i], placement[draws[first + i]]);
  }
}

// The copy choice given its 148 draws, from draws[first] on: the draw of the
// pair (i, k) is the one at first + 4 * i + k.
template <std::size_t size>
inline KeyLocations choose_with(std::span<const ItemCode, NUM_LOCATIONS> placement,
                                const std::array<std::uint8_t, size>& draws, std::size_t first) {
  // A draw that lands on a copy always wins, while the lowest-indexed copy
  // is taken only while no draw has landed: so the choice is the last
  // landing draw, found by looking back from the end, or the lowest copy
  // when none landed.
  KeyLocations key_loc{};
  for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
    std::int32_t chosen = -1;
    for (std::size_t i = NUM_LOCATIONS; i-- > 0;) {
      const std::uint8_t r = draws[first + i * NUM_KEY_ITEMS + k];
      if (placement[r] == key_items[k]) {
        chosen = r;
        break;
      }
    }
    for (std::int32_t i = 0; chosen == -1 && i < NUM_LOCATIONS; ++i) {
      if (placement[static_cast<std::size_t>(i)] == key_items[k]) {
        chosen = i;
      }
    }
    key_loc[k] = chosen;
  }
  return key_loc;
}

}  // namespace placement_detail

// Exchanges each entry, in location order, with the entry at a draw below
// NUM_LOCATIONS. Always 37 draws; not a Fisher-Yates shuffle, on purpose.
template <DrawSource Source>
void shuffle_pass(std::span<ItemCode, NUM_LOCATIONS> placement, Source& source) {
  using namespace placement_detail;
  Draws<kPassDraws> draws;
  draw_locations<kPassDraws>(source, draws);
  shuffle_with(placement, draws, 0);
}

// Picks the one copy of each key item that the check follows: the copy hit by
// the last of its 37 draws that landed on one, else its lowest-indexed copy.
// Always 148 draws, one for every (location, key item) pair.
template <DrawSource Source>
KeyLocations choose_key_copies(std::span<const ItemCode, NUM_LOCATIONS> placement, Source& source) {
  using namespace placement_detail;
  Draws<kChoiceDraws> draws;
  draw_locations<kChoiceDraws>(source, draws);
  return choose_with(placement, draws, 0);
}

// Shuffles, then makes placement attempts until the four chosen copies can all
// be collected. Changes the placement in place; `source` must be freshly
// seeded and nothing else may draw from it meanwhile. Returns the number of
// placement attempts made, the accepted one included (at least 1).
template <DrawSource Source>
std::int32_t randomize_placement(std::span<ItemCode, NUM_LOCATIONS> placement,
                                 MoreUpgrades more_upgrades, Source& source) {
  using namespace placement_detail;
  if (more_upgrades == MoreUpgrades::on) {
    replace_missiles(placement, source);
  }
  // The shuffle passes before the first attempt draw one after the other:
  // their draws are made together.
  Draws<kFirstPasses * kPassDraws> first_draws;
  draw_locations<kFirstPasses * kPassDraws>(source, first_draws);
  for (std::size_t pass = 0; pass < kFirstPasses; ++pass) {
    shuffle_with(placement, first_draws, pass * kPassDraws);
  }
  Draws<kPassDraws> pass_draws;
  Draws<kChoiceDraws> choice_draws;
  for (std::int32_t attempts = 1;; ++attempts) {
    draw_locations<kPassDraws>(source, pass_draws);
    shuffle_with(placement, pass_draws, 0);
    // Most shuffles leave no choice of copies that could pass, so the attempt
    // is rejected whatever the copy choice's draws are: they are still made,
    // but not looked at.
    if (!some_copies_may_pass(placement)) {
      skip_draws<kChoiceDraws>(source);
      continue;
    }
    draw_locations<kChoiceDraws>(source, choice_draws);
    const KeyLocations key_loc = choose_with(placement, choice_draws, 0);
    if (check_reachability(key_loc) == 1) {
      return attempts;
    }
  }
}

// The draws that a run makes when its placement is accepted at attempt
// `attempts`: one per replaced missile with more upgrades, 37 per shuffle
// pass and 148 per copy choice.
constexpr std::int64_t draws_of_run(std::int32_t attempts, MoreUpgrades more_upgrades) {
  constexpr std::int64_t kPerAttempt = std::int64_t{NUM_LOCATIONS} * (1 + NUM_KEY_ITEMS);
  const std::int64_t upgrades = more_upgrades == MoreUpgrades::on ? MISSILE_REPLACEMENTS : 0;
  return upgrades + SHUFFLE_PASSES * std::int64_t{NUM_LOCATIONS} + attempts * kPerAttempt;
}

// Returns the placement that a run seeded with `seed` settles on: the
// starting codes, randomized with a freshly seeded generator.
inline Placement placement_for_seed(std::uint32_t seed, MoreUpgrades more_upgrades) {
  Placement placement = starting_items;
  GlibcRandom generator(seed);
  randomize_placement(placement, more_upgrades, generator);
  return placement;
}

}  // namespace zidaza::engine

#endif  // ZIDAZA_ENGINE_PLACEMENT_H
