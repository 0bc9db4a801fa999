/*
 * Works out the layout a run must give and, from it, the image it must write. Only the location
 * bytes differ from the input, so a comparison also catches stray writes elsewhere.
 */
#include "support/expected_run.h"

#include "engine/location_table.h"
#include "support/literal_placement.h"
#include "support/pinned_placements.h"

namespace zidaza::testing {

engine::Placement expected_placement(std::uint32_t seed, engine::MoreUpgrades more_upgrades) {
  if (const PinnedPlacement* pinned = find_pinned(seed, more_upgrades); pinned != nullptr) {
    return pinned->placement;
  }
  return literal_placement_for_seed(seed, more_upgrades).placement;
}

Bytes expected_output(const Bytes& input, std::uint32_t seed, engine::MoreUpgrades more_upgrades) {
  const engine::Placement placement = expected_placement(seed, more_upgrades);
  Bytes output = input;
  for (std::size_t i = 0; i < engine::NUM_LOCATIONS; ++i) {
    // `input` must be long enough to hold every location offset, as this index is not checked.
    output[static_cast<std::size_t>(engine::rom_offset[i])] = placement[i];
  }
  return output;
}

}  // namespace zidaza::testing
