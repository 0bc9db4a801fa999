// What the forms of the bulk engine share: the entry point of each form, and
// every header that the forms' common source (bulk_lanes.h) needs, so that a
// form's file can include them all before it switches on its vector unit.
#ifndef ZIDAZA_ENGINE_BULK_KERNEL_H
#define ZIDAZA_ENGINE_BULK_KERNEL_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/bulk_placement.h"
#include "engine/glibc_random.h"
#include "engine/location_table.h"
#include "engine/placement.h"
#include "engine/reachability.h"

namespace zidaza::engine::bulk_detail {

// The locations of the missiles that the missile replacement turns into
// upgrades: the first MISSILE_REPLACEMENTS of the table's own column, which
// is where every run starts.
inline constexpr std::array<std::uint8_t, MISSILE_REPLACEMENTS> replaced_missiles = [] {
  std::array<std::uint8_t, MISSILE_REPLACEMENTS> locations{};
  std::size_t found = 0;
  for (std::size_t loc = 0; loc < NUM_LOCATIONS && found < locations.size(); ++loc) {
    if (starting_items[loc] == ITEM_MISSILE) {
      locations[found++] = static_cast<std::uint8_t>(loc);
    }
  }
  return locations;
}();

// One lane's draws among the words of all lanes, as choose_with reads them:
// draw t comes from the word `stride` words after that of draw t - 1. Here,
// outside any form's target region, so that choose_with can take it in.
struct StridedDraws {
  const std::uint32_t* first;
  std::size_t stride;

  std::int32_t operator()(std::size_t t) const {
    return static_cast<std::int32_t>(first[t * stride] >> 1);
  }
};

// Each form places the seeds of a range as place_seeds does; the forms for
// particular vector units exist only where ZIDAZA_BULK_X86 is defined.
void place_seeds_baseline(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                          PlacementSink& sink);
void place_seeds_avx2(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                      PlacementSink& sink);
void place_seeds_avx512(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                        PlacementSink& sink);

}  // namespace zidaza::engine::bulk_detail

#endif  // ZIDAZA_ENGINE_BULK_KERNEL_H
