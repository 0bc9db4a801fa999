// The placement as a first implementation would write it, kept only to be
// measured against: the C library's own srand and rand behind every draw,
// and the literal placement of tests/support, whose check asks afresh in all
// 37 sweeps.
#ifndef ZIDAZA_BENCH_TEXTBOOK_PLACEMENT_H
#define ZIDAZA_BENCH_TEXTBOOK_PLACEMENT_H

#include <cstdint>
#include <span>

#include "engine/location_table.h"
#include "engine/placement.h"

namespace zidaza::bench {

// Seeds the C library's generator with std::srand(seed), then randomizes the
// table's starting codes into `placement` as the rules state them
// (tests/support/literal_placement.h), drawing with std::rand and judging
// each attempt with the literal check. Returns the attempts made.
std::int32_t textbook_randomize_placement(
    std::span<engine::ItemCode, engine::NUM_LOCATIONS> placement,
    engine::MoreUpgrades more_upgrades, unsigned seed);

}  // namespace zidaza::bench

#endif  // ZIDAZA_BENCH_TEXTBOOK_PLACEMENT_H
