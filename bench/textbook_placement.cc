/*
 * Seeds the process-wide std::rand and lets the literal placement draw from it, so that equal
 * seeds repeat a run.
 */
#include "bench/textbook_placement.h"

#include <algorithm>
#include <cstdlib>

#include "support/literal_placement.h"

namespace zidaza::bench {

std::int32_t textbook_randomize_placement(
    std::span<engine::ItemCode, engine::NUM_LOCATIONS> placement,
    engine::MoreUpgrades more_upgrades, unsigned seed) {
  std::srand(seed);
  const testing::LiteralRun run =
      testing::literal_placement(more_upgrades, [] { return std::rand(); });
  // What the caller passed in is overwritten, never read.
  std::copy(run.placement.begin(), run.placement.end(), placement.begin());
  return run.attempts;
}

}  // namespace zidaza::bench
