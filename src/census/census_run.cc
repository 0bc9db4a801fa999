#include "census/census_run.h"

#include <algorithm>
#include <thread>

#include "census/census_where.h"
#include "census/census_workers.h"

namespace zidaza::census {
namespace {

// Counts what one thread places, for one setting at a time.
class FigureSink final : public bulk::PlacementSink {
 public:
  FigureSink(Figures& figures, CensusProgress& progress,
             const std::optional<core::SeedFilter>& where)
      : figures_(figures), progress_(progress), where_(where) {}

  void take(std::span<const bulk::PlacedSeed> placed) override {
    for (const bulk::PlacedSeed& seed : placed) {
      if (counts(where_, seed)) {
        add_seed(figures_, seed);
      }
    }
    progress_.placed.fetch_add(placed.size(), std::memory_order_relaxed);
  }

 private:
  Figures& figures_;
  CensusProgress& progress_;
  const std::optional<core::SeedFilter>& where_;
};

}  // namespace

unsigned census_threads(unsigned requested) {
  return requested != 0 ? requested : std::max(1U, std::thread::hardware_concurrency());
}

CensusResult run_census(const CensusRequest& request, CensusProgress& progress,
                        const std::function<void()>& tick) {
  const std::size_t settings = request.settings.size();
  const std::uint64_t range = std::uint64_t{request.last} - request.first + 1;
  const std::uint64_t chunk_seeds = std::max(1U, request.chunk_seeds);
  const std::uint64_t chunks = (range + chunk_seeds - 1) / chunk_seeds;
  // Work item i is chunk i / settings with setting i % settings, so that
  // the items taken are always a prefix, and so are the seeds done of each
  // setting when the census stops.
  const std::uint64_t items = chunks * settings;
  std::atomic<std::uint64_t> next_item{0};

  const unsigned threads = census_threads(request.threads);
  std::vector<std::vector<Figures>> per_thread(threads, std::vector<Figures>(settings));
  const core::Status started = run_workers(
      threads,
      [&](unsigned t) {
        for (std::size_t s = 0; s < settings; ++s) {
          per_thread[t][s].upgrades = request.settings[s];
        }
        for (;;) {
          if (progress.stop.load(std::memory_order_relaxed)) {
            return;
          }
          const std::uint64_t item = next_item.fetch_add(1);
          if (item >= items) {
            return;
          }
          const std::uint64_t chunk = item / settings;
          const std::size_t s = static_cast<std::size_t>(item % settings);
          const std::uint64_t first = request.first + chunk * chunk_seeds;
          const std::uint64_t last = std::min<std::uint64_t>(first + chunk_seeds - 1, request.last);
          FigureSink sink(per_thread[t][s], progress, request.where);
          // The kernel says which form it is: the figures name the form
          // that really ran.
          add_form(per_thread[t][s], bulk::place_seeds(static_cast<std::uint32_t>(first),
                                                       static_cast<std::uint32_t>(last),
                                                       request.settings[s], sink, request.unit)
                                         .name);
        }
      },
      progress.stop, tick);
  if (!started) {
    return core::failure(started.error());
  }

  const std::uint64_t taken = std::min(next_item.load(), items);
  std::vector<Figures> runs(settings);
  for (std::size_t s = 0; s < settings; ++s) {
    Figures& figures = runs[s];
    figures.first = request.first;
    figures.upgrades = request.settings[s];
    figures.filter = where_text(request.where);
    for (unsigned t = 0; t < threads; ++t) {
      add_counts(figures, per_thread[t][s]);
    }
    // The chunks of this setting among the items taken, all of them done.
    const std::uint64_t done_chunks = (taken + settings - 1 - s) / settings;
    const std::uint64_t done_last =
        std::min<std::uint64_t>(request.first + done_chunks * chunk_seeds,
                                std::uint64_t{request.last} + 1) -
        1;
    figures.last = static_cast<std::uint32_t>(done_last);
    figures.partial = done_last < request.last;
  }
  return runs;
}

}  // namespace zidaza::census
