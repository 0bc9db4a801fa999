// Whole placements per second, from the seeding to the accepted attempt, with
// and without more_upgrades, on one core: the single-seed engine over a fixed
// spread of seeds, the textbook variant it replaces and the bare draws of the
// same runs; and each usable form of the bulk engine over a block of seeds.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/textbook_placement.h"
#include "bulk/bulk_placement.h"
#include "engine/glibc_random.h"
#include "engine/location_table.h"
#include "engine/placement.h"

namespace zidaza::bench {
namespace {

using engine::MoreUpgrades;

// Seeds 1, 1 + 2^22, 1 + 2 * 2^22 and so on: evenly over the whole 32-bit
// range, the half that prints as negative included.
constexpr std::size_t kSeedCount = 1024;

std::uint32_t spread_seed(std::size_t index) {
  return static_cast<std::uint32_t>(1 + index * (std::size_t{1} << 22));
}

MoreUpgrades upgrades_of(const benchmark::State& state) {
  return state.range(0) == 0 ? MoreUpgrades::off : MoreUpgrades::on;
}

void engine_placements(benchmark::State& state) {
  const MoreUpgrades more_upgrades = upgrades_of(state);
  for (auto _ : state) {
    for (std::size_t s = 0; s < kSeedCount; ++s) {
      engine::Placement placement = engine::starting_items;
      engine::GlibcRandom generator(spread_seed(s));
      engine::randomize_placement(placement, more_upgrades, generator);
      benchmark::DoNotOptimize(placement);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSeedCount));
}

void textbook_placements(benchmark::State& state) {
  const MoreUpgrades more_upgrades = upgrades_of(state);
  for (auto _ : state) {
    for (std::size_t s = 0; s < kSeedCount; ++s) {
      engine::Placement placement = engine::starting_items;
      benchmark::DoNotOptimize(
          textbook_randomize_placement(placement, more_upgrades, spread_seed(s)));
      benchmark::DoNotOptimize(placement);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSeedCount));
}

// The bulk engine over 8,192 consecutive seeds from 1 + 2^31 onwards, all
// handed to a sink that only counts them.
class CountingSink final : public bulk::PlacementSink {
 public:
  void take(std::span<const bulk::PlacedSeed> placed) override {
    count += placed.size();
    if (!placed.empty()) {
      benchmark::DoNotOptimize(placed.back().placement);
    }
  }
  std::size_t count = 0;
};

constexpr std::uint32_t kBulkFirst = 2147483649U;
constexpr std::uint32_t kBulkSeeds = 8192;

void bulk_placements(benchmark::State& state, bulk::VectorUnit unit) {
  const MoreUpgrades more_upgrades = upgrades_of(state);
  for (auto _ : state) {
    CountingSink sink;
    bulk::place_seeds(kBulkFirst, kBulkFirst + kBulkSeeds - 1, more_upgrades, sink, unit);
    benchmark::DoNotOptimize(sink.count);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kBulkSeeds));
}

// The draws of each seed's run, counted once before the measurement.
std::vector<std::int64_t> draws_per_seed(MoreUpgrades more_upgrades) {
  std::vector<std::int64_t> draws(kSeedCount);
  for (std::size_t s = 0; s < kSeedCount; ++s) {
    engine::Placement placement = engine::starting_items;
    engine::GlibcRandom generator(spread_seed(s));
    draws[s] = engine::draws_of_run(
        engine::randomize_placement(placement, more_upgrades, generator), more_upgrades);
  }
  return draws;
}

// What no placement can leave out: seeding the generator and making as many
// draws as the seed's run does, in the generator's blocks of one attempt
// (and the upgrades' eleven first). `reduce` says whether each is also
// reduced below NUM_LOCATIONS, as a run that looked at every draw would.
enum class Reduce { no, yes };

template <Reduce reduce>
void bare_draws(benchmark::State& state) {
  const MoreUpgrades more_upgrades = upgrades_of(state);
  const std::vector<std::int64_t> draws = draws_per_seed(more_upgrades);
  constexpr std::int64_t kBlock = engine::GlibcRandom::MAX_MAKE;
  for (auto _ : state) {
    for (std::size_t s = 0; s < kSeedCount; ++s) {
      engine::GlibcRandom generator(spread_seed(s));
      std::uint32_t sum = 0;
      const auto add = [&sum](std::size_t, std::int32_t draw) {
        if constexpr (reduce == Reduce::yes) {
          sum += static_cast<std::uint32_t>(engine::below_locations(draw));
        } else {
          sum += static_cast<std::uint32_t>(draw);
        }
      };
      std::int64_t left = draws[s];
      if (more_upgrades == MoreUpgrades::on) {
        generator.make_each<engine::MISSILE_REPLACEMENTS>(add);
        left -= engine::MISSILE_REPLACEMENTS;
      }
      for (; left > 0; left -= kBlock) {
        generator.make_each<static_cast<std::size_t>(kBlock)>(add);
      }
      benchmark::DoNotOptimize(sum);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSeedCount));
}

// The console report, followed by how the variants compare.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text, so that the report reads the same in a file or a log.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto found = run.counters.find("items_per_second");
      if (found == run.counters.end()) {
        continue;
      }
      // With repetitions, their median stands for the benchmark; without,
      // its one run.
      Rate& rate = rates_[run.run_name.str()];
      if (run.run_type == Run::RT_Iteration) {
        rate.sum += found->second.value;
        ++rate.count;
      } else if (run.aggregate_name == "median") {
        rate.median = found->second.value;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* upgrades : {"0", "1"}) {
      const std::string suffix = std::string("/more_upgrades:") + upgrades;
      const double engine = rate_of("engine" + suffix);
      const double textbook = rate_of("textbook" + suffix);
      if (engine > 0 && textbook > 0) {
        std::printf("more_upgrades %s: engine %.0f, textbook %.0f placements/s: %.1f times\n",
                    upgrades, engine, textbook, engine / textbook);
      }
      for (const bulk::Form* form : bulk::usable_forms()) {
        const std::string name(form->name);
        const double bulk = rate_of("bulk_" + name + suffix);
        if (engine > 0 && bulk > 0) {
          std::printf(
              "more_upgrades %s: bulk engine (%s) %.0f placements/s: %.1f times the engine\n",
              upgrades, name.c_str(), bulk, bulk / engine);
        }
      }
      for (const char* bare : {"reduced_draws", "unreduced_draws"}) {
        const double floor = rate_of(bare + suffix);
        if (engine > 0 && floor > 0) {
          std::printf("more_upgrades %s: engine at %.0f%% of the %s' %.0f placements/s\n", upgrades,
                      100.0 * engine / floor, bare, floor);
        }
      }
    }
  }

 private:
  struct Rate {
    double sum = 0;
    int count = 0;
    double median = 0;
  };

  double rate_of(const std::string& name) const {
    const auto found = rates_.find(name);
    if (found == rates_.end()) {
      return 0;
    }
    const Rate& rate = found->second;
    if (rate.median > 0) {
      return rate.median;
    }
    return rate.count == 0 ? 0 : rate.sum / rate.count;
  }

  std::map<std::string, Rate> rates_;
};

// Both variants must make the same placements for the comparison to be fair;
// they can only where std::rand is the generator that GlibcRandom rebuilds.
bool variants_agree() {
#if defined(__GLIBC__)
  for (const MoreUpgrades more_upgrades : {MoreUpgrades::off, MoreUpgrades::on}) {
    for (std::size_t s = 0; s < kSeedCount; s += 16) {
      engine::Placement fast = engine::starting_items;
      engine::GlibcRandom generator(spread_seed(s));
      engine::randomize_placement(fast, more_upgrades, generator);
      engine::Placement textbook = engine::starting_items;
      textbook_randomize_placement(textbook, more_upgrades, spread_seed(s));
      if (fast != textbook) {
        std::fprintf(stderr, "The engine and the textbook variant differ at seed %u.\n",
                     static_cast<unsigned>(spread_seed(s)));
        return false;
      }
    }
  }
#endif
  return true;
}

}  // namespace
}  // namespace zidaza::bench

int main(int argc, char** argv) {
  using namespace zidaza::bench;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  if (!variants_agree()) {
    return 1;
  }
  for (const auto& [name, function] :
       {std::pair{"engine", &engine_placements}, std::pair{"textbook", &textbook_placements},
        std::pair{"reduced_draws", &bare_draws<Reduce::yes>},
        std::pair{"unreduced_draws", &bare_draws<Reduce::no>}}) {
    benchmark::RegisterBenchmark(name, function)
        ->ArgName("more_upgrades")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond);
  }
  for (const zidaza::bulk::Form* form : zidaza::bulk::usable_forms()) {
    benchmark::RegisterBenchmark(("bulk_" + std::string(form->name)).c_str(), bulk_placements,
                                 form->unit)
        ->ArgName("more_upgrades")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
