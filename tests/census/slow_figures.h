// The census's figures the slow way: each seed placed on its own by the
// engine's single-seed placement and added in seed order, for the census's
// tests to hold the bulk engine's figures against. Header-only.
#ifndef ZIDAZA_TESTS_CENSUS_SLOW_FIGURES_H
#define ZIDAZA_TESTS_CENSUS_SLOW_FIGURES_H

#include <cstdint>
#include <functional>

#include "bulk/bulk_placement.h"
#include "census/census_figures.h"
#include "engine/glibc_random.h"
#include "engine/placement.h"

namespace zidaza::census {

// Seed `seed` placed on its own, with its number of attempts.
inline bulk::PlacedSeed single_run(std::uint32_t seed, engine::MoreUpgrades upgrades) {
  bulk::PlacedSeed placed;
  placed.seed = seed;
  placed.placement = engine::starting_items;
  engine::GlibcRandom generator(seed);
  placed.attempts = engine::randomize_placement(placed.placement, upgrades, generator);
  return placed;
}

// The figures of `first` to `last` for `upgrades`, counting the seeds that
// `passes` (every seed without it).
inline Figures slow_figures(std::uint32_t first, std::uint32_t last, engine::MoreUpgrades upgrades,
                            const std::function<bool(const bulk::PlacedSeed&)>& passes = {}) {
  Figures figures;
  figures.first = first;
  figures.last = last;
  figures.upgrades = upgrades;
  for (std::uint64_t seed = first; seed <= last; ++seed) {
    const bulk::PlacedSeed placed = single_run(static_cast<std::uint32_t>(seed), upgrades);
    if (!passes || passes(placed)) {
      add_seed(figures, placed);
    }
  }
  return figures;
}

}  // namespace zidaza::census

#endif  // ZIDAZA_TESTS_CENSUS_SLOW_FIGURES_H
