#include "support/expected_run.h"

#include "engine/location_table.h"

namespace zidaza::testing {

Bytes expected_output(const Bytes& input, std::uint32_t seed, engine::MoreUpgrades more_upgrades) {
  const engine::Placement placement = engine::placement_for_seed(seed, more_upgrades);
  Bytes output = input;
  for (std::size_t i = 0; i < engine::NUM_LOCATIONS; ++i) {
    output[static_cast<std::size_t>(engine::rom_offset[i])] = placement[i];
  }
  return output;
}

}  // namespace zidaza::testing
