// The placement as a first implementation would write it, kept only to be
// measured against: the C library's own srand and rand behind every draw,
// and the literal check of tests/support, which asks afresh in all 37 sweeps.
#ifndef ZIDAZA_BENCH_TEXTBOOK_PLACEMENT_H
#define ZIDAZA_BENCH_TEXTBOOK_PLACEMENT_H

#include <cstdint>
#include <span>

#include "engine/location_table.h"
#include "engine/placement.h"

namespace zidaza::bench {

// Seeds the C library's generator with std::srand(seed), then randomizes
// `placement` in place as randomize_placement does, drawing with std::rand
// and judging each attempt with the literal check. Returns the attempts made.
std::int32_t textbook_randomize_placement(
    std::span<engine::ItemCode, engine::NUM_LOCATIONS> placement,
    engine::MoreUpgrades more_upgrades, unsigned seed);

}  // namespace zidaza::bench

#endif  // ZIDAZA_BENCH_TEXTBOOK_PLACEMENT_H
