// The portable form of the bulk engine: four lanes in plain arrays, every
// step lane by lane, for any compiler and processor.
#include "bulk/bulk_kernel.h"
#include "bulk/bulk_lanes.h"

namespace zidaza::bulk::detail {
namespace {

struct PortableLanes : LaneByLane<PlainLanes<4>, 4> {
  static constexpr std::string_view name = "portable";
};

KernelRun place_portable(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                         PlacementSink& sink) {
  return place_with<PortableLanes>(first, last, more_upgrades, sink);
}

}  // namespace

extern const Form portable_form = {VectorUnit::portable, PortableLanes::name, PortableLanes::lanes,
                                   [] { return true; }, &place_portable};

}  // namespace zidaza::bulk::detail
