// Runs the placement step by step, in exactly the order randomize_placement
// takes, so that the attempts it makes can be counted without changing it.
#ifndef ZIDAZA_BENCH_ATTEMPT_COUNT_H
#define ZIDAZA_BENCH_ATTEMPT_COUNT_H

#include <cstdint>
#include <span>

#include "engine/location_table.h"
#include "engine/placement.h"
#include "engine/reachability.h"

namespace zidaza::bench {

// Randomizes `placement` in place as randomize_placement does with the same
// source, and returns the number of placement attempts made, the accepted
// one included (at least 1).
template <engine::DrawSource Source>
std::int32_t counted_randomize_placement(
    std::span<engine::ItemCode, engine::NUM_LOCATIONS> placement,
    engine::MoreUpgrades more_upgrades, Source& source) {
  if (more_upgrades == engine::MoreUpgrades::on) {
    engine::replace_missiles(placement, source);
  }
  for (int pass = 0; pass < engine::SHUFFLE_PASSES; ++pass) {
    engine::shuffle_pass(placement, source);
  }
  for (std::int32_t attempts = 1;; ++attempts) {
    engine::shuffle_pass(placement, source);
    const engine::KeyLocations key_loc = engine::choose_key_copies(placement, source);
    if (engine::check_reachability(key_loc) == 1) {
      return attempts;
    }
  }
}

// The draws a run makes when its placement is accepted at attempt `attempts`.
constexpr std::int64_t draws_of_run(std::int32_t attempts, engine::MoreUpgrades more_upgrades) {
  constexpr std::int64_t per_pass = engine::NUM_LOCATIONS;
  constexpr std::int64_t per_attempt = per_pass + per_pass * engine::NUM_KEY_ITEMS;
  const std::int64_t upgrades =
      more_upgrades == engine::MoreUpgrades::on ? engine::MISSILE_REPLACEMENTS : 0;
  return upgrades + engine::SHUFFLE_PASSES * per_pass + attempts * per_attempt;
}

}  // namespace zidaza::bench

#endif  // ZIDAZA_BENCH_ATTEMPT_COUNT_H
