// Placements of many seeds at once, each exactly the one randomize_placement
// gives for that seed: runs of several seeds are made side by side, one per
// lane of the widest vector unit that the processor has.
#ifndef ZIDAZA_BULK_BULK_PLACEMENT_H
#define ZIDAZA_BULK_BULK_PLACEMENT_H

#include <cstdint>
#include <span>

#include "engine/location_table.h"
#include "engine/placement.h"

namespace zidaza::bulk {

// One seed's run: its placement and the placement attempts it took, the
// accepted one included.
struct PlacedSeed {
  std::uint32_t seed = 0;
  std::int32_t attempts = 0;
  engine::Placement placement{};
};

// Receives the placed seeds of a range, a few at a time.
class PlacementSink {
 public:
  // Takes the seeds just placed. They come in no particular order; every
  // seed of the range comes exactly once.
  virtual void take(std::span<const PlacedSeed> placed) = 0;

 protected:
  ~PlacementSink() = default;
};

// The forms of the bulk engine: `baseline` is the portable one, built for
// the processor family's baseline (SSE2 on x86-64); the others exist only on
// x86-64 builds with GCC or clang.
enum class VectorUnit { baseline, avx2, avx512 };

// Returns the units that this build has and this processor can run, widest
// first; the last is always `baseline`.
std::span<const VectorUnit> usable_vector_units();

// Returns the widest usable unit.
VectorUnit widest_vector_unit();

// Returns the unit's name: "avx512", "avx2", and for the baseline "sse2" on
// x86-64 or "portable" elsewhere.
const char* vector_unit_name(VectorUnit unit);

// Returns how many seeds the unit places side by side.
int vector_unit_lanes(VectorUnit unit);

// Places every seed from `first` to `last` (both included, first <= last;
// seed 0 acts as 1, as srand's does), handing each to `sink`, with `unit`
// (which must be usable). Memory does not grow with the range.
void place_seeds(std::uint32_t first, std::uint32_t last, engine::MoreUpgrades more_upgrades,
                 PlacementSink& sink, VectorUnit unit);

// The same with the widest usable unit.
void place_seeds(std::uint32_t first, std::uint32_t last, engine::MoreUpgrades more_upgrades,
                 PlacementSink& sink);

}  // namespace zidaza::bulk

#endif  // ZIDAZA_BULK_BULK_PLACEMENT_H
