// A fixed amount of single-seed work, for instruction counts that are free
// of the machine's noise (valgrind --tool=callgrind): places the benchmark's
// 1,024 seeds spread over the 32-bit range (1, 1 + 2^22, ...) once each with
// randomize_placement, and prints a checksum of the placements. Built from
// the engine's headers alone, so that the same file builds against an older
// engine too:
//   g++ -std=c++20 -O2 -I<that engine's src> bench/fixed_seeds_main.cc
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/glibc_random.h"
#include "engine/location_table.h"
#include "engine/placement.h"

int main(int argc, char** argv) {
  using namespace zidaza::engine;
  // "u" for more_upgrades.
  const MoreUpgrades more_upgrades =
      argc > 1 && std::strcmp(argv[1], "u") == 0 ? MoreUpgrades::on : MoreUpgrades::off;
  std::uint64_t checksum = 0;
  for (std::uint32_t s = 0; s < 1024; ++s) {
    Placement placement = starting_items;
    GlibcRandom generator(1 + s * (std::uint32_t{1} << 22));
    randomize_placement(placement, more_upgrades, generator);
    for (const ItemCode code : placement) {
      checksum = checksum * 31 + code;
    }
  }
  std::printf("%016llx\n", static_cast<unsigned long long>(checksum));
  return 0;
}
