// Prints the placement and attempts of every seed of a range, one line a
// seed in the order of the seeds: "SEED ATTEMPTS CODES", the codes as one
// hexadecimal digit a location. The same source is built natively and, as
// the page's finder is, for WebAssembly with its vector instructions, so
// that the two can be held side by side line by line.
//
//   placement_slice (bulk|engine) (on|off) FIRST LAST
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bulk/bulk_placement.h"
#include "engine/glibc_random.h"
#include "engine/placement.h"

namespace {

using zidaza::bulk::PlacedSeed;

class Collect final : public zidaza::bulk::PlacementSink {
 public:
  void take(std::span<const PlacedSeed> placed) override {
    seeds.insert(seeds.end(), placed.begin(), placed.end());
  }
  std::vector<PlacedSeed> seeds;
};

void print(const PlacedSeed& seed) {
  std::string codes;
  for (const auto code : seed.placement) {
    codes.push_back("0123456789abcdef"[code & 0xF]);
  }
  std::printf("%u %d %s\n", static_cast<unsigned>(seed.seed), static_cast<int>(seed.attempts),
              codes.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: placement_slice (bulk|engine) (on|off) FIRST LAST\n", stderr);
    return 2;
  }
  const std::string_view how = argv[1];
  const auto upgrades = std::string_view(argv[2]) == "on" ? zidaza::engine::MoreUpgrades::on
                                                          : zidaza::engine::MoreUpgrades::off;
  const auto first = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
  const auto last = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10));
  if (first == 0 || last < first) {
    std::fputs("placement_slice: FIRST must be from 1 to LAST\n", stderr);
    return 2;
  }
  if (how == "bulk") {
    Collect collect;
    const auto run = zidaza::bulk::place_seeds(first, last, upgrades, collect);
    std::sort(collect.seeds.begin(), collect.seeds.end(),
              [](const PlacedSeed& a, const PlacedSeed& b) { return a.seed < b.seed; });
    std::fprintf(stderr, "placed by the %.*s form\n", static_cast<int>(run.name.size()),
                 run.name.data());
    for (const PlacedSeed& seed : collect.seeds) {
      print(seed);
    }
    return 0;
  }
  for (std::uint64_t seed = first; seed <= last; ++seed) {
    PlacedSeed placed{static_cast<std::uint32_t>(seed), 0, zidaza::engine::starting_items};
    zidaza::engine::GlibcRandom generator(placed.seed);
    placed.attempts = zidaza::engine::randomize_placement(placed.placement, upgrades, generator);
    print(placed);
  }
  return 0;
}
