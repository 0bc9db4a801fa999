// The whole placement as the rules state it, one draw at a time, written
// apart from the engine: the missile replacement, the five shuffle passes,
// then attempts of one pass, the copy choice and the literal check until one
// passes. Run on the C library's own srand and rand it is a reading of a
// seed that shares neither the engine's placement code nor its generator.
// Header-only and free of any test framework.
#ifndef ZIDAZA_TESTS_SUPPORT_LITERAL_PLACEMENT_H
#define ZIDAZA_TESTS_SUPPORT_LITERAL_PLACEMENT_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "engine/location_table.h"
#include "engine/placement.h"
#include "support/literal_rules.h"

namespace zidaza::testing {

// A placement, the number of draws it took and the placement attempts made,
// the accepted one included.
struct LiteralRun {
  engine::Placement placement{};
  std::size_t draws = 0;
  std::int32_t attempts = 0;
};

// Randomizes the table's starting codes as the rules state, taking every
// draw from `draw()`, which returns what rand() would return next.
template <class Draw>
LiteralRun literal_placement(engine::MoreUpgrades more_upgrades, Draw draw) {
  using namespace engine;
  LiteralRun run;
  run.placement = starting_items;
  Placement& items = run.placement;
  const auto below = [&](int n) {
    ++run.draws;
    return static_cast<std::size_t>(draw() % n);
  };
  if (more_upgrades == MoreUpgrades::on) {
    int left = MISSILE_REPLACEMENTS;
    for (std::size_t i = 0; i < NUM_LOCATIONS && left > 0; ++i) {
      if (items[i] == ITEM_MISSILE) {
        items[i] = upgrade_pool[below(NUM_UPGRADES)];
        --left;
      }
    }
  }
  const auto shuffle_pass = [&] {
    for (std::size_t i = 0; i < NUM_LOCATIONS; ++i) {
      std::swap(items[i], items[below(NUM_LOCATIONS)]);
    }
  };
  for (int pass = 0; pass < SHUFFLE_PASSES; ++pass) {
    shuffle_pass();
  }
  for (;;) {
    ++run.attempts;
    shuffle_pass();
    KeyLocations key_loc = {-1, -1, -1, -1};
    for (std::size_t i = 0; i < NUM_LOCATIONS; ++i) {
      for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
        const std::size_t r = below(NUM_LOCATIONS);
        if (items[r] == key_items[k]) {
          key_loc[k] = static_cast<std::int32_t>(r);
        }
        if (items[i] == key_items[k] && key_loc[k] == -1) {
          key_loc[k] = static_cast<std::int32_t>(i);
        }
      }
    }
    if (literal_check(key_loc).accepted == 1) {
      return run;
    }
  }
}

// Whether std::rand is the generator that seeds are made for: the GNU C
// library's.
#if defined(__GLIBC__)
inline constexpr bool kCLibraryRandIsTheSeedsGenerator = true;
#else
inline constexpr bool kCLibraryRandIsTheSeedsGenerator = false;
#endif

// The literal placement of `seed`: on the C library's own rand where that
// is the seeds' generator, else on the engine's rebuilt generator (so that
// only the placement code, not the generator, is independent there).
inline LiteralRun literal_placement_for_seed(std::uint32_t seed,
                                             engine::MoreUpgrades more_upgrades) {
  if constexpr (kCLibraryRandIsTheSeedsGenerator) {
    std::srand(seed);
    return literal_placement(more_upgrades, [] { return std::rand(); });
  } else {
    engine::GlibcRandom generator(seed);
    return literal_placement(more_upgrades, [&generator] { return generator.next(); });
  }
}

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_LITERAL_PLACEMENT_H
