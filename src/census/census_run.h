// Runs a census: every seed of a range, for each setting asked for, split
// over threads, each placing chunks of the range with the bulk engine.
#ifndef ZIDAZA_CENSUS_CENSUS_RUN_H
#define ZIDAZA_CENSUS_CENSUS_RUN_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bulk/bulk_placement.h"
#include "census/census_figures.h"
#include "core/result.h"
#include "core/seed_filter.h"

namespace zidaza::census {

struct CensusRequest {
  std::uint32_t first = 1;
  std::uint32_t last = 0xFFFFFFFFU;
  // In the order in which they are reported.
  std::vector<engine::MoreUpgrades> settings = {engine::MoreUpgrades::off,
                                                engine::MoreUpgrades::on};
  // 0: one per core the machine has.
  unsigned threads = 0;
  bulk::VectorUnit unit = bulk::widest_vector_unit();
  // The seeds that one thread places at a time.
  std::uint32_t chunk_seeds = 1U << 16;
  // Counts only the seeds that pass it; none counts every seed.
  std::optional<core::SeedFilter> where;
};

// Shared with the threads while a census runs: how many placements are done,
// and whether to stop.
struct CensusProgress {
  std::atomic<std::uint64_t> placed{0};
  // Set to stop: each thread finishes the chunk it is on and takes no other.
  std::atomic<bool> stop{false};
};

// What a census gave: one Figures per setting, in the request's order; or,
// when a thread could not be started, the message that says so (the threads
// that had started were stopped, and `runs` is empty).
using CensusResult = core::Result<std::vector<Figures>>;

// The threads that a run of `requested` threads uses: `requested`, or one
// per core the machine has (at least one) when it is 0.
unsigned census_threads(unsigned requested);

// Runs the census, calling `tick()` (when given) on the calling thread every
// 50 ms while it runs. After a stop, each run covers the seeds from `first`
// that were done, and is marked partial; a setting with no seed done has
// seeds 0.
CensusResult run_census(const CensusRequest& request, CensusProgress& progress,
                        const std::function<void()>& tick = {});

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_RUN_H
