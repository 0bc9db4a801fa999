#include "bench/key_location_census.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "engine/location_table.h"
#include "engine/reachability.h"
#include "support/literal_rules.h"

namespace zidaza::bench {
namespace {

constexpr std::size_t kLocations = engine::NUM_LOCATIONS;

// The literal check reads a location only through its req and alt_req rows,
// so locations with the same two rows are alike to it: each gets the lowest
// such location as its class.
std::array<std::size_t, kLocations> row_classes() {
  std::array<std::size_t, kLocations> classes{};
  for (std::size_t loc = 0; loc < kLocations; ++loc) {
    classes[loc] = loc;
    for (std::size_t other = 0; other < loc; ++other) {
      if (engine::req[other] == engine::req[loc] &&
          engine::alt_req[other] == engine::alt_req[loc]) {
        classes[loc] = other;
        break;
      }
    }
  }
  return classes;
}

// Verdicts of the literal check, remembered per class of each key item's
// location: the first way of each combination is judged, the rest alike.
class VerdictMemo {
 public:
  testing::LiteralVerdict verdict(const engine::KeyLocations& key_loc) {
    std::size_t index = 0;
    for (const std::int32_t loc : key_loc) {
      index = index * kLocations + classes_[static_cast<std::size_t>(loc)];
    }
    Entry& entry = entries_[index];
    if (!entry.known) {
      entry.verdict = testing::literal_check(key_loc);
      entry.known = true;
    }
    return entry.verdict;
  }

 private:
  struct Entry {
    bool known = false;
    testing::LiteralVerdict verdict;
  };

  std::array<std::size_t, kLocations> classes_ = row_classes();
  std::vector<Entry> entries_ =
      std::vector<Entry>(kLocations * kLocations * kLocations * kLocations);
};

}  // namespace

KeyLocationCensus count_passing_key_locations() {
  constexpr std::int32_t n = engine::NUM_LOCATIONS;
  VerdictMemo memo;
  KeyLocationCensus census;
  for (std::int32_t a = 0; a < n; ++a) {
    for (std::int32_t b = 0; b < n; ++b) {
      for (std::int32_t c = 0; c < n; ++c) {
        for (std::int32_t d = 0; d < n; ++d) {
          if (a == b || a == c || a == d || b == c || b == d || c == d) {
            continue;
          }
          const engine::KeyLocations key_loc = {a, b, c, d};
          const testing::LiteralVerdict verdict = memo.verdict(key_loc);
          ++census.ways;
          if (verdict.accepted == 1) {
            ++census.passing;
            census.latest_final_sweep =
                std::max(census.latest_final_sweep, verdict.last_collecting_sweep);
          }
          if (engine::check_reachability(key_loc) != verdict.accepted) {
            ++census.disagreements;
          }
        }
      }
    }
  }
  return census;
}

}  // namespace zidaza::bench
