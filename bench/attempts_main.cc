// zidaza_attempts [N]: for the seeds 1 to N (100000 by default), with and
// without more_upgrades, prints how many placement attempts the runs take,
// then counts the ways of choosing four key item locations that pass the
// check. Exits with 1 if the engine and the literal rules ever disagree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/attempt_distribution.h"
#include "bench/key_location_census.h"
#include "bench/textbook_placement.h"
#include "engine/glibc_random.h"
#include "engine/location_table.h"
#include "engine/placement.h"

namespace zidaza::bench {
namespace {

using engine::MoreUpgrades;

constexpr std::uint32_t kDefaultSeeds = 100000;
constexpr std::uint32_t kTextbookSeeds = 1000;

// Attempts of the runs with seeds 1 to `seeds`; empty when the engine and
// the textbook variant disagree on one.
std::vector<std::int32_t> attempts_of_seeds(std::uint32_t seeds, MoreUpgrades more_upgrades) {
  std::vector<std::int32_t> attempts;
  attempts.reserve(seeds);
  for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
    engine::Placement placed = engine::starting_items;
    engine::GlibcRandom source(seed);
    attempts.push_back(engine::randomize_placement(placed, more_upgrades, source));
#if defined(__GLIBC__)
    // Where std::rand is the generator that GlibcRandom rebuilds, the first
    // runs are also checked against the textbook variant, which shares
    // nothing with the engine's fast paths.
    if (seed <= kTextbookSeeds) {
      engine::Placement textbook = engine::starting_items;
      const std::int32_t textbook_attempts =
          textbook_randomize_placement(textbook, more_upgrades, seed);
      if (textbook != placed || textbook_attempts != attempts.back()) {
        std::fprintf(stderr, "Seed %u: the engine and the textbook variant differ.\n",
                     static_cast<unsigned>(seed));
        return {};
      }
    }
#endif
  }
  return attempts;
}

void print_row(const char* label, const AttemptSummary& s, bool with_max) {
  std::printf("%-22s %7.2f %7d %6d %6d ", label, s.mean, s.median, s.p90, s.p99);
  if (with_max) {
    std::printf("%6d ", s.max);
  } else {
    std::printf("%6s ", "-");
  }
  std::printf("%9.2f %11.2f\n", s.long_share * 10000, s.accept_rate * 100);
}

}  // namespace
}  // namespace zidaza::bench

int main(int argc, char** argv) {
  using namespace zidaza::bench;
  std::uint32_t seeds = kDefaultSeeds;
  if (argc > 2 || (argc == 2 &&
                   (seeds = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10))) == 0)) {
    std::fprintf(stderr, "usage: zidaza_attempts [number of seeds, 1 or more]\n");
    return 2;
  }

  const KeyLocationCensus census = count_passing_key_locations();
  const double pass_rate = static_cast<double>(census.passing) / static_cast<double>(census.ways);

  std::printf("Attempts per placement, seeds 1 to %u\n", static_cast<unsigned>(seeds));
  std::printf("%-22s %7s %7s %6s %6s %6s %9s %11s\n", "", "mean", "median", "90th", "99th", "max",
              ">300/10^4", "accept/100");
  for (const MoreUpgrades more_upgrades : {MoreUpgrades::off, MoreUpgrades::on}) {
    const std::vector<std::int32_t> attempts = attempts_of_seeds(seeds, more_upgrades);
    if (attempts.empty()) {
      return 1;
    }
    print_row(more_upgrades == MoreUpgrades::on ? "more_upgrades on" : "more_upgrades off",
              summarize_attempts(attempts), true);
  }
  print_row("geometric, census rate", geometric_attempts(pass_rate), false);
  std::printf("%-22s %7s %7s %6s %6s %6s %9s %11s\n", "expected", "~33", "~23", "<=~75", "", "",
              "~1", "~3");

  std::printf("\nFour different key item locations: %lld ways\n",
              static_cast<long long>(census.ways));
  std::printf("passing the check: %lld (%.3f in 100)\n", static_cast<long long>(census.passing),
              100 * pass_rate);
  std::printf("latest sweep that completes a passing way: %d\n", census.latest_final_sweep);
  std::printf("ways on which the engine's check disagrees: %lld\n",
              static_cast<long long>(census.disagreements));
  return census.disagreements == 0 ? 0 : 1;
}
