// A few seeds and the placements they must give, worked out apart from the
// engine: each agrees with a literal reading of the rules drawing from the GNU
// C library's own srand and rand. The tests, the whole-run fuzzer and (through
// the JSON file that pinned_placements_json writes at build time) the page's
// test and the spoiler's take their expected layouts from here. A change that
// alters one of them is a bug. Header-only and free of any test framework.
#ifndef ZIDAZA_TESTS_SUPPORT_PINNED_PLACEMENTS_H
#define ZIDAZA_TESTS_SUPPORT_PINNED_PLACEMENTS_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/location_table.h"
#include "engine/placement.h"

namespace zidaza::testing {

struct PinnedPlacement {
  std::uint32_t seed;
  engine::MoreUpgrades more_upgrades;
  // Every draw of the run, the accepted attempt's included.
  std::size_t draws;
  engine::Placement placement;
};

namespace pinned_detail {
inline constexpr engine::MoreUpgrades kOff = engine::MoreUpgrades::off;
inline constexpr engine::MoreUpgrades kOn = engine::MoreUpgrades::on;
}  // namespace pinned_detail

// With and without more upgrades, seeds of 2^31 and above included, and runs
// accepted at the first attempt (35) and after many (2 with more upgrades).
inline constexpr std::array<PinnedPlacement, 13> kPinnedPlacements = [] {
  using pinned_detail::kOff;
  using pinned_detail::kOn;
  return std::array<PinnedPlacement, 13>{{
      {1, kOff, 20720, {9, 9, 0, 3, 9, 8, 9, 1, 9, 9, 8, 5, 7, 6, 8, 9, 9, 9, 9,
                        9, 8, 9, 2, 9, 9, 8, 9, 9, 9, 9, 9, 8, 9, 7, 8, 8, 9}},
      {1, kOn, 7781, {5, 0, 7, 9, 2, 7, 9, 6, 3, 1, 8, 8, 1, 9, 8, 9, 8, 9, 9,
                      3, 9, 8, 8, 8, 8, 6, 9, 1, 1, 3, 3, 9, 2, 5, 2, 2, 9}},
      {2, kOn, 29981, {9, 9, 8, 9, 8, 2, 8, 0, 0, 9, 0, 8, 9, 7, 2, 9, 7, 5, 2,
                       3, 1, 9, 5, 8, 8, 6, 7, 6, 6, 9, 3, 2, 9, 8, 5, 8, 9}},
      {35, kOff, 370, {8, 5, 9, 8, 1, 9, 8, 9, 9, 0, 8, 8, 9, 6, 3, 9, 9, 9, 9,
                       8, 9, 8, 8, 9, 2, 9, 9, 9, 9, 9, 7, 9, 9, 9, 7, 9, 9}},
      {42, kOff, 1295, {6, 9, 5, 8, 9, 9, 9, 8, 0, 9, 1, 9, 9, 2, 8, 9, 9, 9, 8,
                        9, 9, 9, 9, 9, 8, 8, 9, 9, 9, 7, 9, 8, 3, 7, 8, 9, 9}},
      {42, kOn, 5931, {0, 0, 3, 5, 9, 7, 8, 9, 6, 8, 9, 8, 8, 8, 9, 9, 3, 2, 1,
                       2, 3, 9, 9, 1, 9, 5, 7, 8, 9, 9, 8, 6, 8, 2, 5, 3, 0}},
      {12345, kOff, 3145, {8, 0, 9, 6, 1, 9, 9, 5, 9, 8, 9, 9, 8, 8, 2, 9, 9, 3, 7,
                           9, 9, 9, 8, 9, 9, 8, 9, 8, 9, 9, 9, 9, 9, 8, 9, 9, 7}},
      {1000000007, kOn, 381, {3, 8, 0, 3, 9, 8, 1, 6, 5, 8, 9, 1, 1, 8, 9, 5, 7, 9, 7,
                              2, 7, 9, 8, 9, 7, 8, 8, 9, 9, 5, 6, 9, 9, 2, 5, 6, 8}},
      {2147483647, kOff, 1295, {9, 9, 8, 8, 2, 9, 8, 9, 0, 8, 9, 9, 9, 9, 8, 9, 9, 9, 3,
                                7, 9, 9, 5, 9, 9, 8, 8, 9, 1, 9, 9, 8, 7, 9, 9, 9, 6}},
      {2147483648U, kOff, 740, {9, 7, 2, 9, 8, 9, 8, 9, 6, 9, 9, 8, 9, 8, 8, 9, 0, 9, 9,
                                7, 8, 9, 9, 9, 9, 9, 8, 9, 9, 9, 9, 3, 1, 5, 8, 9, 9}},
      {3000000000U, kOn, 16291, {0, 0, 3, 7, 9, 6, 1, 0, 3, 8, 5, 0, 2, 8, 8, 9, 9, 8, 5,
                                 8, 9, 7, 5, 8, 8, 6, 9, 2, 9, 9, 9, 5, 8, 7, 9, 7, 9}},
      {4294967295U, kOff, 4255, {9, 7, 0, 7, 8, 9, 5, 9, 8, 9, 9, 9, 9, 9, 8, 8, 9, 9, 9,
                                 9, 9, 8, 9, 2, 9, 9, 9, 9, 3, 8, 9, 9, 1, 8, 9, 8, 6}},
      {4294967295U, kOn, 1676, {8, 9, 0, 3, 6, 2, 6, 9, 3, 3, 6, 8, 7, 1, 9, 1, 1, 1, 6,
                                9, 9, 8, 8, 9, 9, 8, 2, 2, 7, 8, 9, 9, 9, 2, 8, 8, 5}},
  }};
}();

// Returns the pinned placement of `seed` with `more_upgrades`, or null when
// that run is not pinned.
constexpr const PinnedPlacement* find_pinned(std::uint32_t seed,
                                             engine::MoreUpgrades more_upgrades) {
  for (const PinnedPlacement& pinned : kPinnedPlacements) {
    if (pinned.seed == seed && pinned.more_upgrades == more_upgrades) {
      return &pinned;
    }
  }
  return nullptr;
}

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_PINNED_PLACEMENTS_H
