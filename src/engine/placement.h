// Turns the item column into a random placement in which all four key items
// can be reached. This is the only code that draws from the generator; every
// draw and its order are fixed, so a seed always gives the same placement.
#ifndef ZIDAZA_ENGINE_PLACEMENT_H
#define ZIDAZA_ENGINE_PLACEMENT_H

#include <algorithm>
#include <array>
#include <bit>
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

// One draw, reduced to the remainder of dividing it by n (positive).
template <DrawSource Source>
inline std::int32_t draw_below(Source& source, std::int32_t n) {
  // Draws are never negative, so the unsigned remainder is the same one, and
  // cheaper.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(source.next()) %
                                   static_cast<std::uint32_t>(n));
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
// Always inlined: only there can the compiler see that the exchanges do not
// touch the generator's state, and keep that state in registers.
template <DrawSource Source>
[[gnu::always_inline]] inline void shuffle_pass(std::span<ItemCode, NUM_LOCATIONS> placement,
                                                Source& source) {
  for (std::size_t i = 0; i < NUM_LOCATIONS; ++i) {
    swap_uc(placement[i], placement[static_cast<std::size_t>(draw_below(source, NUM_LOCATIONS))]);
  }
}

// The draws of one copy choice, as made and not yet reduced: the draw of the
// pair (location i, key item k) is entry i * NUM_KEY_ITEMS + k.
using CopyChoiceDraws = std::array<std::int32_t, std::size_t{NUM_LOCATIONS} * NUM_KEY_ITEMS>;

// Makes the 148 draws of a copy choice, one for every (location, key item)
// pair in that order.
template <DrawSource Source>
void make_copy_choice_draws(Source& source, CopyChoiceDraws& draws) {
  for (std::int32_t& draw : draws) {
    draw = static_cast<std::int32_t>(source.next());
  }
}

// The copy choice given its draws: for each key item, the copy hit by the
// last of its 37 draws that landed on one, else its lowest-indexed copy.
// `draw(t)` gives the choice's draw t (not yet reduced): the draw of the pair
// (location i, key item k) is draw i * NUM_KEY_ITEMS + k. Each draw is
// reduced below NUM_LOCATIONS only when it is looked at.
template <class DrawOf>
constexpr KeyLocations choose_with(std::span<const ItemCode, NUM_LOCATIONS> placement,
                                   const DrawOf& draw) {
  // A draw that lands on a copy always wins, while the lowest-indexed copy
  // is taken only while no draw has landed: so the choice is the last
  // landing draw, found by looking back from the end, or the lowest copy
  // when none landed. A key item with one copy gets it, whatever the draws.
  KeyLocations key_loc{};
  for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
    // Bit i for each copy at location i.
    std::uint64_t copies = 0;
    for (std::size_t i = 0; i < NUM_LOCATIONS; ++i) {
      copies |= std::uint64_t{placement[i] == key_items[k]} << i;
    }
    std::int32_t chosen = copies == 0 ? -1 : std::countr_zero(copies);
    for (std::size_t i = NUM_LOCATIONS; !std::has_single_bit(copies) && i-- > 0;) {
      const auto r = static_cast<std::int32_t>(draw(i * NUM_KEY_ITEMS + k) % NUM_LOCATIONS);
      if ((copies >> r & 1U) != 0) {
        chosen = r;
        break;
      }
    }
    key_loc[k] = chosen;
  }
  return key_loc;
}

// Picks the one copy of each key item that the check follows: the copy hit by
// the last of its 37 draws that landed on one, else its lowest-indexed copy.
// Always 148 draws, one for every (location, key item) pair.
template <DrawSource Source>
KeyLocations choose_key_copies(std::span<const ItemCode, NUM_LOCATIONS> placement, Source& source) {
  CopyChoiceDraws draws;
  make_copy_choice_draws(source, draws);
  return choose_with(placement, [&draws](std::size_t t) { return draws[t]; });
}

// Shuffles, then makes placement attempts until the four chosen copies can all
// be collected. Changes the placement in place; `source` must be freshly
// seeded and nothing else may draw from it meanwhile. Returns the number of
// placement attempts made, the accepted one included (at least 1).
template <DrawSource Source>
std::int32_t randomize_placement(std::span<ItemCode, NUM_LOCATIONS> placement,
                                 MoreUpgrades more_upgrades, Source& source) {
  // The work is done on a copy of the column that nothing else can see: item
  // codes are bytes, which may alias anything, so stores into the caller's
  // column would make the compiler reload the generator's state after every
  // exchange.
  Placement work;
  std::copy(placement.begin(), placement.end(), work.begin());
  if (more_upgrades == MoreUpgrades::on) {
    replace_missiles(work, source);
  }
  for (int pass = 0; pass < SHUFFLE_PASSES; ++pass) {
    shuffle_pass(work, source);
  }
  CopyChoiceDraws choice_draws;
  for (std::int32_t attempts = 1;; ++attempts) {
    shuffle_pass(work, source);
    // Most shuffles leave no choice of copies that could pass, so the attempt
    // is rejected whatever the copy choice's draws are: they are made, but
    // not looked at.
    if (!some_copies_may_pass(work)) {
      for (std::size_t t = 0; t < choice_draws.size(); ++t) {
        static_cast<void>(source.next());
      }
      continue;
    }
    make_copy_choice_draws(source, choice_draws);
    if (check_reachability(
            choose_with(work, [&choice_draws](std::size_t t) { return choice_draws[t]; })) == 1) {
      std::copy(work.begin(), work.end(), placement.begin());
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
