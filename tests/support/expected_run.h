// What a run of the program must show and write, for the end-to-end tests.
#ifndef ZIDAZA_TESTS_SUPPORT_EXPECTED_RUN_H
#define ZIDAZA_TESTS_SUPPORT_EXPECTED_RUN_H

#include <cstdint>
#include <string>

#include "engine/placement.h"
#include "support/temp_dir.h"

namespace zidaza::testing {

inline constexpr std::size_t kExpectedSize = 131088;

// Fixed console texts, as standard output shows them on POSIX systems.
inline const std::string kStart = "zidaza version 2.0\n\nTrying to read zq.nes\n";
inline const std::string kFound = "Filesize: 131088 bytes.\nFound the original zq.nes\n";
inline const std::string kSaveSeed = "Writing to file zqr[seednum].nes instead of zqr.nes\n";
inline const std::string kPretend = "Only pretending. Not writing any file.\n";
inline const std::string kUpgrades = "Replacing some missiles with random upgrades.\n";
inline const std::string kClock = "Generating a seed based on time (seconds since Epoch).\n";
inline const std::string kMissingHint =
    "\n zq.nes is required to be in same directory.\n Then zqr.nes is created. Will be "
    "overwritten if exists.";

// Returns the placement a run of `seed` must give, worked out apart from the
// engine: the pinned table's when the seed is pinned, else the literal
// reading of the rules on the C library's rand (support/literal_placement.h).
engine::Placement expected_placement(std::uint32_t seed, engine::MoreUpgrades more_upgrades);

// Returns the image the program must write for `seed`: `input` with
// expected_placement stored at the location offsets.
Bytes expected_output(const Bytes& input, std::uint32_t seed,
                      engine::MoreUpgrades more_upgrades = engine::MoreUpgrades::off);

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_EXPECTED_RUN_H
