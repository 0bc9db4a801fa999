/*
 * Checks the one-line text by which racers share a seed, the upgrades option and a check code. The
 * first test gives read_race_line texts written by hand, good and bad, and the second sends lines
 * from race_line back through it. Reader and writer must therefore agree on the format, and a
 * change to one needs the same change in the other.
 */
#include "core/race_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zidaza::core {
namespace {

struct RaceLineCase {
  const char* text;
  // Empty when the text must be refused as a whole; there is no partial reading.
  std::optional<RaceLine> line;
};

// Each expected reading is written out here: the seed as 32 bits (a minus
// sign counts back from 2^32), the option and the code.
TEST(ReadRaceLine, ReadsWhatRacersPostAndNothingElse) {
  const auto line = [](std::uint32_t seed, bool upgrades, std::uint32_t code) {
    return std::optional<RaceLine>(
        RaceLine{seed, upgrades ? engine::MoreUpgrades::on : engine::MoreUpgrades::off, code});
  };
  // Seeds run from -2147483648 to 4294967295 without 0, and a minus sign gives 2^32 less the
  // number: -1 becomes 4294967295. One step past either end is refused, not wrapped round. Extra
  // blanks and tabs are taken and so are small hexadecimal letters, but the comma, the lower-case
  // first word and exactly eight digits of code are required.
  const RaceLineCase cases[] = {
      {"zidaza 42 u, check code 17A4A444", line(42, true, 0x17A4A444U)},
      {"zidaza 42, check code 0858E235", line(42, false, 0x0858E235U)},
      {"  zidaza\t-1 u,  check code abcdef01 ", line(4294967295U, true, 0xABCDEF01U)},
      {"zidaza -2147483648, check code 00000000", line(2147483648U, false, 0)},
      {"zidaza 4294967295, check code 00000001", line(4294967295U, false, 1)},
      {"zidaza 2147483647, check code FFFFFFFF", line(2147483647U, false, 0xFFFFFFFFU)},
      {"zidaza 0, check code 17A4A444", std::nullopt},
      {"zidaza -2147483649, check code 17A4A444", std::nullopt},
      {"zidaza 4294967296, check code 17A4A444", std::nullopt},
      {"zidaza 42 u check code 17A4A444", std::nullopt},
      {"zidaza 42 s, check code 17A4A444", std::nullopt},
      {"zidaza 42 u, check code 17A4A44", std::nullopt},
      {"zidaza 42 u, check code 17A4A444G", std::nullopt},
      {"zidaza 42 u, check code 17A4A44G", std::nullopt},
      {"zidaza +42, check code 17A4A444", std::nullopt},
      {"zidaza 42abc, check code 17A4A444", std::nullopt},
      {"zidaza, check code 17A4A444", std::nullopt},
      {"Zidaza 42, check code 17A4A444", std::nullopt},
      {"zidaza 42, check code 17A4A444 extra", std::nullopt},
      {"42", std::nullopt},
      {"", std::nullopt},
  };
  for (const RaceLineCase& c : cases) {
    const std::optional<RaceLine> read = read_race_line(c.text);
    // Once both sides agree on whether there is a line, testing read alone is enough to look into
    // c.line as well.
    ASSERT_EQ(read.has_value(), c.line.has_value()) << c.text;
    if (read) {
      EXPECT_EQ(read->seed, c.line->seed) << c.text;
      EXPECT_EQ(read->more_upgrades, c.line->more_upgrades) << c.text;
      EXPECT_EQ(read->check_code, c.line->check_code) << c.text;
    }
  }
}

// What race_line writes reads back as what it was written from, at the
// ends of the seed's range and across the sign.
TEST(ReadRaceLine, ReadsBackEveryLineWritten) {
  for (const std::uint32_t seed : {1U, 42U, 2147483647U, 2147483648U, 4278542387U, 4294967295U}) {
    for (const auto upgrades : {engine::MoreUpgrades::off, engine::MoreUpgrades::on}) {
      // The code has leading zeros on purpose: the reader wants eight digits, so a writer that put
      // ABCD for 0000ABCD would have its line refused.
      const std::string text = race_line(seed, upgrades, 0x0000ABCDU);
      const std::optional<RaceLine> read = read_race_line(text);
      ASSERT_TRUE(read.has_value()) << text;
      EXPECT_EQ(read->seed, seed) << text;
      EXPECT_EQ(read->more_upgrades, upgrades) << text;
      EXPECT_EQ(read->check_code, 0x0000ABCDU) << text;
    }
  }
}

}  // namespace
}  // namespace zidaza::core
