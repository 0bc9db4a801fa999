/*
 * Goes through a run's arguments once and collects the settings together with the lines that
 * announce them. Option words switch on and stay on, while any other word replaces the seed read
 * before it. What depends on the final seed, namely the fallback, the output name and the seed
 * line, waits until the loop is done.
 */
#include "core/run_settings.h"

#include "core/seed.h"

namespace zidaza::core {
namespace {

bool is_option(std::string_view word, std::string_view name, std::string_view letter) {
  return word == name || word == letter;
}

}  // namespace

SeedFallback clock_fallback() { return {seed_from_clock(), kClockNote}; }

RunSettings settle_run(std::span<const std::string_view> words, const SeedFallback& fallback) {
  RunSettings settings;
  // Each word announces itself as it is met, so the notes keep the words'
  // order.
  for (const std::string_view word : words) {
    if (is_option(word, "save_seed", "s")) {
      settings.save_seed = SaveSeed::on;
      settings.notes.emplace_back(kSaveSeedNote);
    } else if (is_option(word, "pretend", "p")) {
      settings.pretend = Pretend::on;
      settings.notes.emplace_back(kPretendNote);
    } else if (is_option(word, "more_upgrades", "u")) {
      settings.more_upgrades = engine::MoreUpgrades::on;
      settings.notes.emplace_back(kMoreUpgradesNote);
    } else {
      settings.seed = parse_seed(word);
      settings.seed_text = word;
      settings.seed_given = SeedGiven::yes;
      // Announced unsigned, while the seed line is signed: "-1" is noted as 4294967295 and later
      // shown as -1.
      settings.notes.push_back(std::string(kUserSeedNote) + std::to_string(settings.seed));
    }
  }
  // Tests the value, not seed_given: "abc" reads as 0 and "5 0" ends on 0, so both take the
  // fallback, though their announcements stay in the notes.
  if (settings.seed == 0) {
    settings.seed = fallback.seed;
    settings.seed_source = SeedSource::fallback;
    settings.notes.emplace_back(fallback.note);
  }
  // Named after the final seed, so save_seed may stand before or after it.
  settings.output_name = DEFAULT_OUTPUT_NAME;
  if (settings.save_seed == SaveSeed::on) {
    settings.output_name = seed_output_name(settings.seed);
    settings.notes.push_back("Your file will be saved as " + settings.output_name + " ");
  }
  settings.seed_line = "Your seed number is: " + std::to_string(signed_seed(settings.seed));
  return settings;
}

}  // namespace zidaza::core
