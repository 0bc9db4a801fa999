/*
 * Searches one batch of seeds for a layout that passes a filter and reports the result as JSON.
 * find_seed reads the filter, then hands the batch to search_single or search_bulk, which both
 * answer with a Search. Its position gives the number of seeds scanned and the seed to go on from,
 * so a caller can pass "next" back as `from` for the following batch.
 */
#include "web/seed_finder.h"

#include <algorithm>
#include <span>

#include "bulk/bulk_placement.h"
#include "core/json_writer.h"
#include "core/race_line.h"
#include "core/seed.h"
#include "core/seed_filter.h"
#include "core/spoiler_rows.h"
#include "engine/check_code.h"
#include "engine/glibc_random.h"
#include "engine/playthrough.h"

namespace zidaza::web {
namespace {

// Also the number of seeds, since 0 is not one, which is why seed_after can use it as its modulus.
constexpr std::uint32_t kLastSeed = 0xFFFFFFFFU;

// The seed `steps` seeds after `seed`, wrapping from kLastSeed to 1.
std::uint32_t seed_after(std::uint32_t seed, std::uint64_t steps) {
  // Counts from 0 for the modulus, then back from 1: seed 4294967295 and 1 step give 4294967295 %
  // 4294967295 + 1 = 1. The 64-bit steps keep the sum from overflowing.
  return static_cast<std::uint32_t>((seed - 1 + steps) % kLastSeed + 1);
}

// Where `seed` stands in a search from `first`: 0 for `first` itself.
std::uint32_t position_of(std::uint32_t seed, std::uint32_t first) {
  // From first = 4294967290, seed 3 has wrapped and stands at 3 + 5 = 8.
  return seed >= first ? seed - first : seed + (kLastSeed - first);
}

// What a batch found: the first seed that passes, if any.
struct Search {
  bool found = false;
  std::uint32_t seed = 0;
  // Its place in the batch, 0 for the batch's first seed.
  std::uint32_t position = 0;
  // Meaningful only when found is true, as is the placement: search_single leaves the last seed's
  // values here when none passes.
  std::int32_t attempts = 0;
  engine::Placement placement{};
};

Search search_single(const core::SeedFilter& filter, engine::MoreUpgrades more_upgrades,
                     std::uint32_t first, std::uint32_t count) {
  Search search;
  std::uint32_t seed = first;
  for (std::uint32_t position = 0; position < count; ++position) {
    // randomize_placement changes the array in place, so each seed must start afresh or its layout
    // would depend on the seed before.
    search.placement = engine::starting_items;
    engine::GlibcRandom generator(seed);
    search.attempts = engine::randomize_placement(search.placement, more_upgrades, generator);
    if (core::filter_passes(filter, search.placement, search.attempts)) {
      search.found = true;
      search.seed = seed;
      search.position = position;
      return search;
    }
    seed = seed_after(seed, 1);
  }
  return search;
}

// Keeps, of the seeds the bulk engine hands over in no particular order,
// the one nearest the batch's start that passes the filter.
class FirstPassing final : public bulk::PlacementSink {
 public:
  FirstPassing(const core::SeedFilter& filter, std::uint32_t first)
      : filter_(filter), first_(first) {}

  void take(std::span<const bulk::PlacedSeed> placed) override {
    for (const bulk::PlacedSeed& seed : placed) {
      const std::uint32_t position = position_of(seed.seed, first_);
      // The position is compared first, so the filter runs only on seeds that could replace the
      // one kept.
      if ((!search_.found || position < search_.position) &&
          core::filter_passes(filter_, seed.placement, seed.attempts)) {
        search_ = {true, seed.seed, position, seed.attempts, seed.placement};
      }
    }
  }

  const Search& search() const { return search_; }

 private:
  // Held by reference, so the filter must outlive the sink.
  const core::SeedFilter& filter_;
  std::uint32_t first_;
  Search search_;
};

Search search_bulk(const core::SeedFilter& filter, engine::MoreUpgrades more_upgrades,
                   std::uint32_t first, std::uint32_t count) {
  FirstPassing sink(filter, first);
  // With a count of 0, end would fall before first.
  if (count == 0) {
    return sink.search();
  }
  // Up to the last seed, then on from 1.
  const std::uint64_t end = std::uint64_t{first} + count - 1;
  // For first = 4294967290 and count = 10, end is 4294967299: this call places 4294967290 to
  // 4294967295, the next one 1 to 4.
  bulk::place_seeds(first, static_cast<std::uint32_t>(std::min<std::uint64_t>(end, kLastSeed)),
                    more_upgrades, sink);
  if (end > kLastSeed) {
    // The same sink serves both ranges, and position_of ranks these seeds after the first range.
    // As count fits in 32 bits, this range stops before first and no seed is placed twice.
    bulk::place_seeds(1, static_cast<std::uint32_t>(end - kLastSeed), more_upgrades, sink);
  }
  return sink.search();
}

}  // namespace

std::string find_seed(std::string_view filter_text, engine::MoreUpgrades more_upgrades,
                      std::uint32_t from, std::uint32_t count, SeedEngine seed_engine) {
  core::JsonWriter json;
  json.begin_object();
  const core::FilterReading reading = core::read_filter(filter_text);
  json.key("ok");
  json.boolean(reading.ok());
  json.key("error");
  json.string(reading.ok() ? "" : core::filter_error_message(filter_text, reading.error()));
  if (!reading.ok()) {
    json.end_object();
    return json.text();
  }
  json.key("filter");
  json.string(core::filter_text(*reading));
  const std::uint32_t first = from == 0 ? 1 : from;
  const Search search = seed_engine == SeedEngine::bulk
                            ? search_bulk(*reading, more_upgrades, first, count)
                            : search_single(*reading, more_upgrades, first, count);
  const bool found = search.found;
  const std::uint32_t seed = search.seed;
  const engine::Placement& placement = search.placement;
  const std::int32_t attempts = search.attempts;
  // Counts up to the seed found even when the bulk engine placed the whole batch, so both engines
  // report the same figure and "next" is the seed right after the find.
  const std::uint32_t scanned = found ? search.position + 1 : count;
  json.key("scanned");
  json.number(scanned);
  json.key("next");
  json.number(seed_after(first, scanned));
  json.key("found");
  if (!found) {
    json.null();
  } else {
    const std::uint32_t code = engine::check_code(placement);
    json.begin_object();
    json.key("seed");
    json.number(core::signed_seed(seed));
    json.key("value");
    json.number(seed);
    json.key("moreUpgrades");
    json.boolean(more_upgrades == engine::MoreUpgrades::on);
    json.key("checkCode");
    json.string(core::check_code_text(code));
    json.key("spheres");
    json.number(engine::count_spheres(placement));
    json.key("attempts");
    json.number(attempts);
    json.key("raceLine");
    json.string(core::race_line(seed, more_upgrades, code));
    json.end_object();
  }
  json.end_object();
  return json.text();
}

}  // namespace zidaza::web
