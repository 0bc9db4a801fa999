/*
 * Checks how the words of a command line become the settings of a run: seed, options, output name
 * and the notes to print. Each case passes its words and a fixed fallback seed to settle_run and
 * compares the fields of the result with values written out in full. Words are taken from left to
 * right, and one that is not exactly an option is read as a seed. The fallback comes in only after
 * the last word, when the seed is still 0.
 */
#include "core/run_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zidaza::core {
namespace {

using engine::MoreUpgrades;

// What settling a list of words gives, the texts written out in full.
struct Case {
  const char* name;
  std::vector<std::string_view> words;
  // Kept as 32 bits without a sign, while the seed line and the file name show the same bits with
  // one: 4294967295 appears as -1 and gives zqr-1.nes.
  std::uint32_t seed;
  SeedSource source;
  SaveSeed save_seed;
  Pretend pretend;
  MoreUpgrades more_upgrades;
  std::string output_name;
  // In the order they are printed: one note for each word as it is read, then the fallback's note
  // if it was used, then the name of the file if the seed is saved in it. The blank at the end of
  // that last note is part of the text.
  std::vector<std::string> notes;
  std::string seed_line;
};

// The seed differs from the seeds that the cases give, so a result of 1234 can only have come from
// here.
constexpr SeedFallback kFallback = {1234, "the fallback's note"};

// The last seed word counts, even a bad one: in "42", "pretnd", "s" the misspelt option reads as 0
// and replaces 42, so the run takes 1234. An option given twice stays on rather than switching
// back, but its note is printed each time.
const Case kCases[] = {
    {"nothing",
     {},
     1234,
     SeedSource::fallback,
     SaveSeed::off,
     Pretend::off,
     MoreUpgrades::off,
     "zqr.nes",
     {"the fallback's note"},
     "Your seed number is: 1234"},
    {"seed",
     {"42"},
     42,
     SeedSource::argument,
     SaveSeed::off,
     Pretend::off,
     MoreUpgrades::off,
     "zqr.nes",
     {"Using userdefined seed: 42"},
     "Your seed number is: 42"},
    {"save_seed_before_the_seed",
     {"s", "42"},
     42,
     SeedSource::argument,
     SaveSeed::on,
     Pretend::off,
     MoreUpgrades::off,
     "zqr42.nes",
     {"Writing to file zqr[seednum].nes instead of zqr.nes", "Using userdefined seed: 42",
      "Your file will be saved as zqr42.nes "},
     "Your seed number is: 42"},
    {"long_words_after_the_seed",
     {"4294967295", "save_seed", "pretend", "more_upgrades"},
     4294967295U,
     SeedSource::argument,
     SaveSeed::on,
     Pretend::on,
     MoreUpgrades::on,
     "zqr-1.nes",
     {"Using userdefined seed: 4294967295", "Writing to file zqr[seednum].nes instead of zqr.nes",
      "Only pretending. Not writing any file.", "Replacing some missiles with random upgrades.",
      "Your file will be saved as zqr-1.nes "},
     "Your seed number is: -1"},
    {"letters_twice",
     {"p", "u", "p", "u"},
     1234,
     SeedSource::fallback,
     SaveSeed::off,
     Pretend::on,
     MoreUpgrades::on,
     "zqr.nes",
     {"Only pretending. Not writing any file.", "Replacing some missiles with random upgrades.",
      "Only pretending. Not writing any file.", "Replacing some missiles with random upgrades.",
      "the fallback's note"},
     "Your seed number is: 1234"},
    {"a_last_seed_of_zero_takes_the_fallback",
     {"42", "pretnd", "s"},
     1234,
     SeedSource::fallback,
     SaveSeed::on,
     Pretend::off,
     MoreUpgrades::off,
     "zqr1234.nes",
     {"Using userdefined seed: 42", "Using userdefined seed: 0",
      "Writing to file zqr[seednum].nes instead of zqr.nes", "the fallback's note",
      "Your file will be saved as zqr1234.nes "},
     "Your seed number is: 1234"},
    {"options_are_whole_and_case_sensitive",
     {"-p", "P", "Pretend", "us", "S", "7"},
     7,
     SeedSource::argument,
     SaveSeed::off,
     Pretend::off,
     MoreUpgrades::off,
     "zqr.nes",
     {"Using userdefined seed: 0", "Using userdefined seed: 0", "Using userdefined seed: 0",
      "Using userdefined seed: 0", "Using userdefined seed: 0", "Using userdefined seed: 7"},
     "Your seed number is: 7"},
    {"two_to_the_31_shows_negative",
     {"2147483648", "s"},
     2147483648U,
     SeedSource::argument,
     SaveSeed::on,
     Pretend::off,
     MoreUpgrades::off,
     "zqr-2147483648.nes",
     {"Using userdefined seed: 2147483648", "Writing to file zqr[seednum].nes instead of zqr.nes",
      "Your file will be saved as zqr-2147483648.nes "},
     "Your seed number is: -2147483648"},
};

TEST(SettleRun, ReadsTheWordsAsTheConsoleDoes) {
  for (const Case& c : kCases) {
    // The fallback is passed in, so the outcome does not hang on a clock or a random source.
    const RunSettings run = settle_run(c.words, kFallback);
    EXPECT_EQ(run.seed, c.seed) << c.name;
    EXPECT_EQ(run.seed_source, c.source) << c.name;
    EXPECT_EQ(run.save_seed, c.save_seed) << c.name;
    EXPECT_EQ(run.pretend, c.pretend) << c.name;
    EXPECT_EQ(run.more_upgrades, c.more_upgrades) << c.name;
    EXPECT_EQ(run.output_name, c.output_name) << c.name;
    EXPECT_EQ(run.notes, c.notes) << c.name;
    EXPECT_EQ(run.seed_line, c.seed_line) << c.name;
  }
}

// Whether a seed argument was written at all, an empty one included, apart
// from the seed it gives (an empty one gives 0, so the fallback's).
TEST(SettleRun, TellsAnEmptySeedArgumentFromNone) {
  // The text alone cannot tell the two apart, since it is empty both for no seed argument and for
  // an empty one; that is what the separate given field is for.
  struct SeedCase {
    std::vector<std::string_view> words;
    SeedGiven given;
    std::string text;
  };
  // The text is that of the last seed word, so "7" followed by an empty word leaves it empty.
  // Options do not count as a seed argument.
  const SeedCase cases[] = {
      {{}, SeedGiven::no, ""},      {{"u", "s", "p"}, SeedGiven::no, ""},
      {{""}, SeedGiven::yes, ""},   {{"s", ""}, SeedGiven::yes, ""},
      {{"0"}, SeedGiven::yes, "0"}, {{"7", ""}, SeedGiven::yes, ""},
  };
  for (const SeedCase& c : cases) {
    const RunSettings run = settle_run(c.words, kFallback);
    EXPECT_EQ(run.seed_given, c.given) << c.words.size();
    EXPECT_EQ(run.seed_text, c.text) << c.words.size();
  }
}

}  // namespace
}  // namespace zidaza::core
