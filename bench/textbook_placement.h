// The placement as a first implementation would write it, kept only to be
// measured against: the C library's own srand and rand behind every draw,
// and a reachability check that asks item_col afresh in all 37 sweeps.
#ifndef ZIDAZA_BENCH_TEXTBOOK_PLACEMENT_H
#define ZIDAZA_BENCH_TEXTBOOK_PLACEMENT_H

#include <cstdint>
#include <span>

#include "engine/location_table.h"
#include "engine/placement.h"
#include "engine/reachability.h"

namespace zidaza::bench {

// What the literal check found: whether all four key items were collected,
// and the last sweep (1 to 37) that collected any, 0 when none did.
struct TextbookVerdict {
  std::int32_t accepted = 0;
  std::int32_t last_collecting_sweep = 0;
};

// Runs all NUM_LOCATIONS sweeps over the key items at `key_loc`, keeping a
// collected list of REQ_SLOTS codes and testing it with item_collected and
// item_col, as the rules state them.
TextbookVerdict textbook_check(const engine::KeyLocations& key_loc);

// Seeds the C library's generator with std::srand(seed), then randomizes
// `placement` in place as randomize_placement does, drawing with std::rand
// and judging each attempt with textbook_check. Returns the attempts made.
std::int32_t textbook_randomize_placement(
    std::span<engine::ItemCode, engine::NUM_LOCATIONS> placement,
    engine::MoreUpgrades more_upgrades, unsigned seed);

}  // namespace zidaza::bench

#endif  // ZIDAZA_BENCH_TEXTBOOK_PLACEMENT_H
