// The portable form of the bulk engine, four lanes, built for the processor
// family's baseline: on x86-64 its loops over the lanes become SSE2
// instructions; its early rejection goes lane by lane.
#include "bulk/bulk_kernel.h"
#include "bulk/bulk_lanes.h"

namespace zidaza::bulk::detail {

void place_seeds_baseline(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                          PlacementSink& sink) {
  place_with<PortableForm<4>>(first, last, more_upgrades, sink);
}

}  // namespace zidaza::bulk::detail
