// Every way of giving the four key items four different chosen locations,
// judged by the literal check and by the engine's.
#ifndef ZIDAZA_BENCH_KEY_LOCATION_CENSUS_H
#define ZIDAZA_BENCH_KEY_LOCATION_CENSUS_H

#include <cstdint>

namespace zidaza::bench {

struct KeyLocationCensus {
  // 37 * 36 * 35 * 34 ways, the key items taken in key_items order.
  std::int64_t ways = 0;
  // Ways that the literal check accepts.
  std::int64_t passing = 0;
  // The latest sweep at which a passing way collects its last key item.
  std::int32_t latest_final_sweep = 0;
  // Ways on which check_reachability and the literal check disagree.
  std::int64_t disagreements = 0;
};

// Judges every way: by the literal check, run once for each combination of
// locations with the same rows (to which it cannot tell them apart), and by
// check_reachability.
KeyLocationCensus count_passing_key_locations();

}  // namespace zidaza::bench

#endif  // ZIDAZA_BENCH_KEY_LOCATION_CENSUS_H
