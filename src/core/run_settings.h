// Settling a run from its arguments: the options, the seed, the fallback
// when no seed is given, the output's name, and the lines that announce
// them, exactly as the console prints them.
#ifndef ZIDAZA_CORE_RUN_SETTINGS_H
#define ZIDAZA_CORE_RUN_SETTINGS_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/placement.h"

namespace zidaza::core {

// The announcements of the three options, and the clock fallback's note.
inline constexpr std::string_view kSaveSeedNote =
    "Writing to file zqr[seednum].nes instead of zqr.nes";
inline constexpr std::string_view kPretendNote = "Only pretending. Not writing any file.";
inline constexpr std::string_view kMoreUpgradesNote =
    "Replacing some missiles with random upgrades.";
// The start of a seed argument's announcement, which the seed follows.
inline constexpr std::string_view kUserSeedNote = "Using userdefined seed: ";
inline constexpr std::string_view kClockNote =
    "Generating a seed based on time (seconds since Epoch).";

// Whether the output is named after the seed.
enum class SaveSeed { off, on };
// Whether the run writes nothing.
enum class Pretend { off, on };
// Where the run's seed came from.
enum class SeedSource { argument, fallback };
// Whether a seed argument was written at all (an empty one counts: zidaza
// reads it as 0).
enum class SeedGiven { no, yes };

// The seed a run takes when no argument gives one other than 0, and the line
// that says so.
struct SeedFallback {
  std::uint32_t seed = 0;
  std::string_view note;
};

// The console's fallback: the clock, read now.
SeedFallback clock_fallback();

struct RunSettings {
  std::uint32_t seed = 0;
  // The last seed argument as it was written; empty when none was given,
  // and when it was given empty, which seed_given tells apart.
  std::string seed_text;
  SeedGiven seed_given = SeedGiven::no;
  SeedSource seed_source = SeedSource::argument;
  SaveSeed save_seed = SaveSeed::off;
  Pretend pretend = Pretend::off;
  engine::MoreUpgrades more_upgrades = engine::MoreUpgrades::off;
  // DEFAULT_OUTPUT_NAME, or with save_seed the seed's own name.
  std::string output_name;
  // In order, each without its newline: the announcement of every argument,
  // the fallback's note, and with save_seed the naming line.
  std::vector<std::string> notes;
  // "Your seed number is: " and the seed in its signed form.
  std::string seed_line;
};

// Settles a run from `words`, the command-line arguments after the program's
// name. Each word that is exactly "save_seed" or "s", "pretend" or "p",
// "more_upgrades" or "u" switches that option on; every other word is a seed
// argument, read with parse_seed, and the last one wins. A seed of 0 (also
// none given) becomes `fallback`'s seed. Never fails: no word is rejected.
RunSettings settle_run(std::span<const std::string_view> words, const SeedFallback& fallback);

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_RUN_SETTINGS_H
