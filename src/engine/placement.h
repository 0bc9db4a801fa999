// Turns the item column into a random placement in which all four key items
// can be reached. This is the only code that draws from the generator; every
// draw and its order are fixed, so a seed always gives the same placement.
#ifndef ZIDAZA_ENGINE_PLACEMENT_H
#define ZIDAZA_ENGINE_PLACEMENT_H

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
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

// A draw (from 0 to 2^31 - 1) reduced below NUM_LOCATIONS, as a location
// index: the remainder, with the quotient made by a multiplication and a
// shift. kLocationsMultiplier is 2^37 / 37 rounded up, 2^37 + 35 when times
// 37, so for a draw x = 37 q + r (r from 0 to 36), x * kLocationsMultiplier /
// 2^37 is q + r / 37 + 35 x / (37 * 2^37), at least q and, as x < 2^31, below
// q + 36 / 37 + 35 / (37 * 64) < q + 1: the shift gives exactly q.
inline constexpr std::uint64_t kLocationsMultiplier = 3714566311U;
inline constexpr int kLocationsShift = 37;

constexpr std::size_t below_locations(std::int32_t draw) {
  const std::uint64_t x = static_cast<std::uint32_t>(draw);
  const std::uint64_t quotient = (x * kLocationsMultiplier) >> kLocationsShift;
  return static_cast<std::size_t>(x - quotient * std::uint64_t{NUM_LOCATIONS});
}

namespace placement_detail {

// A source that makes its draws a block at a time, as GlibcRandom does.
template <class Source>
concept BlockSource = requires(Source& source) {
  { source.template make<1>() } -> std::convertible_to<const std::uint32_t*>;
  source.template make_each<1>([](std::size_t, std::int32_t) {});
};

// Makes the next `count` draws, handing each to use(t, draw) as it is made.
template <std::size_t count, DrawSource Source, class Use>
[[gnu::always_inline]] inline void each_draw(Source& source, Use&& use) {
  if constexpr (BlockSource<Source>) {
    source.template make_each<count>(use);
  } else {
    for (std::size_t t = 0; t < count; ++t) {
      use(t, static_cast<std::int32_t>(source.next()));
    }
  }
}

// Moves past the next `count` draws without looking at them.
template <std::size_t count, DrawSource Source>
[[gnu::always_inline]] inline void skip_draws(Source& source) {
  if constexpr (BlockSource<Source>) {
    source.template make<count>();
  } else {
    for (std::size_t t = 0; t < count; ++t) {
      static_cast<void>(source.next());
    }
  }
}

// The block's words, read as draws.
struct WordDraws {
  const std::uint32_t* words;
  std::int32_t operator()(std::size_t t) const { return static_cast<std::int32_t>(words[t] >> 1); }
};

// Draws kept one by one.
template <std::size_t count>
struct KeptDraws {
  std::array<std::int32_t, count> draws;
  std::int32_t operator()(std::size_t t) const { return draws[t]; }
};

// Makes the next `count` draws and keeps them to be looked at: draw(t) is
// the t-th of them.
template <std::size_t count, DrawSource Source>
[[gnu::always_inline]] inline auto keep_draws(Source& source) {
  if constexpr (BlockSource<Source>) {
    return WordDraws{source.template make<count>()};
  } else {
    KeptDraws<count> kept;
    for (std::int32_t& draw : kept.draws) {
      draw = static_cast<std::int32_t>(source.next());
    }
    return kept;
  }
}

inline constexpr std::size_t kChoiceDraws = std::size_t{NUM_LOCATIONS} * NUM_KEY_ITEMS;

}  // namespace placement_detail

// Exchanges each entry, in location order, with the entry at a draw below
// NUM_LOCATIONS. Always 37 draws; not a Fisher-Yates shuffle, on purpose.
// Always inlined: only there can the compiler see that the exchanges do not
// touch the generator's state, and keep that state in registers.
template <DrawSource Source>
[[gnu::always_inline]] inline void shuffle_pass(std::span<ItemCode, NUM_LOCATIONS> placement,
                                                Source& source) {
  // Each draw is reduced and used as soon as it is made.
  placement_detail::each_draw<NUM_LOCATIONS>(source, [placement](std::size_t i, std::int32_t draw) {
    swap_uc(placement[i], placement[below_locations(draw)]);
  });
}

// The key items whose copy the copy choice really chooses, those with more
// than one copy in a placement, most copies first (in key item order among
// equals). The shuffles only exchange entries, so after the missile
// replacement this stays the same for the whole run.
struct CopyPlan {
  std::array<std::uint8_t, NUM_KEY_ITEMS> keys{};
  std::size_t count = 0;
};

// The plan given the copies of each key item (parallel to key_items).
constexpr CopyPlan plan_copy_choice(const std::array<std::int32_t, NUM_KEY_ITEMS>& copies) {
  CopyPlan plan;
  for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
    if (copies[k] <= 1) {
      continue;
    }
    // Into place after those with at least as many copies.
    std::size_t at = plan.count++;
    for (; at > 0 && copies[plan.keys[at - 1]] < copies[k]; --at) {
      plan.keys[at] = plan.keys[at - 1];
    }
    plan.keys[at] = static_cast<std::uint8_t>(k);
  }
  return plan;
}

constexpr CopyPlan plan_copy_choice(std::span<const ItemCode, NUM_LOCATIONS> placement) {
  // A key item at a time over the whole column, which vectorizes.
  std::array<std::int32_t, NUM_KEY_ITEMS> copies{};
  for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
    for (const ItemCode code : placement) {
      copies[k] += code == key_items[k] ? 1 : 0;
    }
  }
  return plan_copy_choice(copies);
}

// The copy of key item k that the copy choice picks: the location hit by the
// last of its 37 draws that landed on a copy, else its lowest-indexed copy;
// -1 when there is no copy. `code_at(loc)` gives the placement's code at a
// location, `draw(t)` the copy choice's draw t, not yet reduced: the draw of
// the pair (location i, key item k) is draw i * NUM_KEY_ITEMS + k.
template <class CodeAt, class DrawOf>
constexpr std::int32_t chosen_copy(std::size_t k, const CodeAt& code_at, const DrawOf& draw) {
  // A draw that lands on a copy always wins, while the lowest-indexed copy
  // is taken only while no draw has landed: so the choice is the last
  // landing draw, found by looking back from the end, or the lowest copy
  // when none landed. Only the draws looked at are reduced.
  for (std::size_t i = NUM_LOCATIONS; i-- > 0;) {
    const std::size_t r = below_locations(draw(i * NUM_KEY_ITEMS + k));
    if (code_at(r) == key_items[k]) {
      return static_cast<std::int32_t>(r);
    }
  }
  for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
    if (code_at(loc) == key_items[k]) {
      return static_cast<std::int32_t>(loc);
    }
  }
  return -1;
}

// The copy choice given its draws, `draw(t)` as for chosen_copy.
template <class DrawOf>
constexpr KeyLocations choose_with(std::span<const ItemCode, NUM_LOCATIONS> placement,
                                   const DrawOf& draw) {
  const auto code_at = [placement](std::size_t loc) { return placement[loc]; };
  KeyLocations key_loc{};
  for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
    key_loc[k] = chosen_copy(k, code_at, draw);
  }
  return key_loc;
}

// Picks the one copy of each key item that the check follows: the copy hit by
// the last of its 37 draws that landed on one, else its lowest-indexed copy.
// Always 148 draws, one for every (location, key item) pair.
template <DrawSource Source>
KeyLocations choose_key_copies(std::span<const ItemCode, NUM_LOCATIONS> placement, Source& source) {
  return choose_with(placement,
                     placement_detail::keep_draws<placement_detail::kChoiceDraws>(source));
}

// Whether check_reachability accepts the copies that the copy choice picks,
// given `fields`, the placement's any_copy_fields, and `plan`, its
// plan_copy_choice; `code_at` and `draw` as for chosen_copy. The same verdict
// as check_reachability(choose_with(...)), for less: a key item with a single
// copy is followed there whatever its draws, so its field is already the
// chosen one, and the others' draws are looked at only until the verdict is
// plain. The key items with the most copies come first, as their look back
// is the shortest.
template <class CodeAt, class DrawOf>
constexpr bool chosen_copies_pass(std::uint64_t fields, const CopyPlan& plan, const CodeAt& code_at,
                                  const DrawOf& draw) {
  for (std::size_t n = 0; n < plan.count; ++n) {
    const std::size_t k = plan.keys[n];
    fields = with_field(fields, k, static_cast<std::size_t>(chosen_copy(k, code_at, draw)));
    // The fields of the key items not yet settled are those of all their
    // copies, so they can only allow more than the chosen ones: a verdict of
    // no holds already.
    if (collect_from_fields(fields) != ALL_KEYS) {
      return false;
    }
  }
  return collect_from_fields(fields) == ALL_KEYS;
}

// Shuffles, then makes placement attempts until the four chosen copies can all
// be collected. Changes the placement in place; `source` must be freshly
// seeded and nothing else may draw from it meanwhile. Returns the number of
// placement attempts made, the accepted one included (at least 1).
template <DrawSource Source>
std::int32_t randomize_placement(std::span<ItemCode, NUM_LOCATIONS> placement,
                                 MoreUpgrades more_upgrades, Source& source) {
  using placement_detail::kChoiceDraws;
  // The work is done on a copy of the column that nothing else can see: item
  // codes are bytes, which may alias anything, so stores into the caller's
  // column would make the compiler reload the generator's state after every
  // exchange.
  Placement work;
  std::copy(placement.begin(), placement.end(), work.begin());
  if (more_upgrades == MoreUpgrades::on) {
    replace_missiles(work, source);
  }
  const CopyPlan plan = plan_copy_choice(work);
  for (int pass = 0; pass < SHUFFLE_PASSES; ++pass) {
    shuffle_pass(work, source);
  }
  const auto code_at = [&work](std::size_t loc) { return work[loc]; };
  for (std::int32_t attempts = 1;; ++attempts) {
    shuffle_pass(work, source);
    // Most shuffles leave no choice of copies that could pass, so the attempt
    // is rejected whatever the copy choice's draws are: they are made, but
    // not looked at.
    const std::uint64_t fields = any_copy_fields(work);
    if (collect_from_fields(fields) != ALL_KEYS) {
      placement_detail::skip_draws<kChoiceDraws>(source);
      continue;
    }
    if (chosen_copies_pass(fields, plan, code_at,
                           placement_detail::keep_draws<kChoiceDraws>(source))) {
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
