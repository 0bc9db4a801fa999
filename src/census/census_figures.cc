/*
 * Tallies placed seeds into exact counts and derives summaries from them. Each seed goes through
 * add_seed, which updates the histograms, the running totals, the record of most attempts and a
 * wrapping sum of per-seed hashes. Two tallies combine through add_counts by the same additions
 * and the same tie rule, so splitting the seeds among several tallies gives the same counts as
 * taking them in one. Mean and percentiles are worked out from the finished counts, since they
 * could not themselves be added up. The key location count stands apart and uses no Figures.
 */
#include "census/census_figures.h"

#include <algorithm>

#include "engine/reachability.h"

namespace zidaza::census {

std::uint64_t seed_hash(std::uint32_t seed, engine::MoreUpgrades upgrades,
                        std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement) {
  std::uint64_t hash = 0;
  const auto mix_in = [&hash](std::uint64_t word) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
    hash ^= hash >> 29;
  };
  // The setting sits above the 32 bits of the seed, so the two cannot collide: seed 5 with
  // upgrades on gives 0x100000005.
  mix_in(seed | std::uint64_t{upgrades == engine::MoreUpgrades::on ? 1U : 0U} << 32);
  for (std::size_t first = 0; first < engine::NUM_LOCATIONS; first += 8) {
    std::uint64_t word = 0;
    // With 37 locations the fifth word holds only codes 32 to 36, and its top three bytes stay
    // zero.
    for (std::size_t i = first; i < first + 8 && i < engine::NUM_LOCATIONS; ++i) {
      word |= std::uint64_t{placement[i]} << (8 * (i - first));
    }
    mix_in(word);
  }
  // The last words reach only some bits; a final mix spreads them over the
  // whole word before the words are summed.
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDULL;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53ULL;
  hash ^= hash >> 33;
  return hash;
}

void take_most_attempts(Figures& figures, std::int32_t attempts, std::uint32_t seed) {
  if (attempts > figures.max_attempts ||
      (attempts == figures.max_attempts && seed < figures.max_attempts_seed)) {
    figures.max_attempts = attempts;
    figures.max_attempts_seed = seed;
  }
}

void add_seed(Figures& figures, const bulk::PlacedSeed& placed) {
  const auto attempts = static_cast<std::size_t>(placed.attempts);
  // The list grows to the largest attempt count met, new entries being zero: a first seed with 3
  // attempts makes it 4 long. A negative count would turn into a huge index, so attempts must be 0
  // or more.
  if (figures.attempts.size() <= attempts) {
    figures.attempts.resize(attempts + 1);
  }
  ++figures.attempts[attempts];
  ++figures.seeds;
  figures.attempts_total += attempts;
  take_most_attempts(figures, placed.attempts, placed.seed);
  ++figures.spheres[static_cast<std::size_t>(engine::count_spheres(placed.placement))];
  for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
    // Codes above 9 never occur; they would be counted as 9 rather than
    // past the array.
    const std::size_t code = std::min<std::size_t>(placed.placement[loc], NUM_CODES - 1);
    ++figures.item_at_location[loc][code];
  }
  figures.placement_hash += seed_hash(placed.seed, figures.upgrades, placed.placement);
}

void add_counts(Figures& into, const Figures& from) {
  if (into.attempts.size() < from.attempts.size()) {
    into.attempts.resize(from.attempts.size());
  }
  for (std::size_t a = 0; a < from.attempts.size(); ++a) {
    into.attempts[a] += from.attempts[a];
  }
  into.seeds += from.seeds;
  into.attempts_total += from.attempts_total;
  // Figures without seeds have no seed behind max_attempts_seed, so it must not win a tie at 0
  // attempts.
  if (from.seeds > 0) {
    take_most_attempts(into, from.max_attempts, from.max_attempts_seed);
  }
  for (std::size_t n = 0; n < into.spheres.size(); ++n) {
    into.spheres[n] += from.spheres[n];
  }
  for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
    for (std::size_t code = 0; code < NUM_CODES; ++code) {
      into.item_at_location[loc][code] += from.item_at_location[loc][code];
    }
  }
  into.placement_hash += from.placement_hash;
  into.partial = into.partial || from.partial;
  for (const std::string& form : from.forms) {
    add_form(into, form);
  }
}

void add_form(Figures& figures, std::string_view form) {
  // The search relies on forms being sorted; inserting at the position found keeps it so.
  const auto at = std::lower_bound(figures.forms.begin(), figures.forms.end(), form);
  if (at == figures.forms.end() || *at != form) {
    figures.forms.emplace(at, form);
  }
}

Figures merge_figures(const Figures& earlier, const Figures& later) {
  Figures merged = earlier;
  add_counts(merged, later);
  // The copy already has the first seed, setting and filter of the earlier range; only the end
  // moves.
  merged.last = later.last;
  return merged;
}

namespace {

std::int32_t percentile(const Figures& figures, std::uint64_t percent) {
  // The nearest rank: the smallest count reached by ceil(p * n / 100) seeds.
  const std::uint64_t rank = std::max<std::uint64_t>(1, (percent * figures.seeds + 99) / 100);
  std::uint64_t reached = 0;
  for (std::size_t a = 0; a < figures.attempts.size(); ++a) {
    reached += figures.attempts[a];
    if (reached >= rank) {
      return static_cast<std::int32_t>(a);
    }
  }
  return figures.max_attempts;
}

}  // namespace

AttemptSummary summarize_attempts(const Figures& figures) {
  AttemptSummary summary;
  if (figures.seeds == 0) {
    return summary;
  }
  summary.mean = static_cast<double>(figures.attempts_total) / static_cast<double>(figures.seeds);
  summary.median = percentile(figures, 50);
  summary.p90 = percentile(figures, 90);
  summary.p99 = percentile(figures, 99);
  return summary;
}

KeyLocationChoices count_key_location_choices() {
  constexpr std::int32_t n = engine::NUM_LOCATIONS;
  KeyLocationChoices choices;
  for (std::int32_t a = 0; a < n; ++a) {
    for (std::int32_t b = 0; b < n; ++b) {
      for (std::int32_t c = 0; c < n; ++c) {
        for (std::int32_t d = 0; d < n; ++d) {
          // Order matters here, as each position stands for a different item: 37 * 36 * 35 * 34 =
          // 1585080 ways remain.
          if (a == b || a == c || a == d || b == c || b == d || c == d) {
            continue;
          }
          ++choices.ways;
          choices.passing += engine::check_reachability({a, b, c, d});
        }
      }
    }
  }
  return choices;
}

const char* upgrades_name(engine::MoreUpgrades upgrades) {
  return upgrades == engine::MoreUpgrades::on ? "on" : "off";
}

}  // namespace zidaza::census
