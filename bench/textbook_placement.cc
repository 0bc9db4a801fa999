#include "bench/textbook_placement.h"

#include <cstdlib>

#include "support/literal_rules.h"

namespace zidaza::bench {
namespace {

// The C library's own generator, seeded by the caller.
struct CLibraryRand {
  std::int32_t next() { return std::rand(); }
};

}  // namespace

std::int32_t textbook_randomize_placement(
    std::span<engine::ItemCode, engine::NUM_LOCATIONS> placement,
    engine::MoreUpgrades more_upgrades, unsigned seed) {
  std::srand(seed);
  CLibraryRand rand;
  return testing::literal_randomize_placement(placement, more_upgrades, rand);
}

}  // namespace zidaza::bench
