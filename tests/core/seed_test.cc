/*
 * Pins how a text becomes a 32-bit seed and how a seed is shown again. Parsing follows strtoul in
 * base 10 with a 32-bit limit, and where unsigned long has that width the C library itself is
 * compared. The remaining tests cover signed display in file names and the seed taken from the
 * clock.
 */
#include "core/seed.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace zidaza::core {
namespace {

struct SeedCase {
  const char* text;
  std::uint32_t expected;
};

TEST(ParseSeed, ReadsAsStrtoulIntoThirtyTwoBits) {
  // The limit applies to the digits before the sign does: "-4294967295" fits and negates to 1,
  // while "-4294967296" is too large and stays 4294967295. "-42" gives 4294967296 - 42 =
  // 4294967254.
  const SeedCase cases[] = {
      {"42", 42},
      {"", 0},
      {"abc", 0},
      {"0", 0},
      {"-0", 0},
      {"+42", 42},
      {"  42", 42},
      {"\t\n\v\f\r 42", 42},
      {"42abc", 42},
      {"12abc", 12},
      {"0x1F", 0},
      {"0x2A", 0},
      {"3.7", 3},
      {"-1", 4294967295U},
      {"-42", 4294967254U},
      {"-4294967295", 1},
      {"4294967295", 4294967295U},
      {"4294967296", 4294967295U},
      {"-4294967296", 4294967295U},
      {"99999999999999999999999999", 4294967295U},
      {"-99999999999999999999999999", 4294967295U},
      {"2147483648", 2147483648U},
      {"-2147483648", 2147483648U},
      {"000000000000000000000042", 42},
      {"+-42", 0},
      {"--1", 0},
      {"- 1", 0},
      {"+", 0},
      {"42 7", 42},
      {"\xc3\xa9", 0},
      {"\xff"
       "42",
       0},
      {"p", 0},
  };
  for (const SeedCase& c : cases) {
    EXPECT_EQ(parse_seed(c.text), c.expected) << "'" << c.text << "'";
  }
}

TEST(ParseSeed, StopsAtAnEmbeddedNul) {
  // The length is given because a string made from the pointer alone would end at the NUL, and the
  // test would not reach it.
  const std::string text(
      "12\0"
      "34",
      5);
  EXPECT_EQ(parse_seed(text), 12U);
}

#if ULONG_MAX == 0xFFFFFFFFUL
// Where unsigned long is 32 bits wide the C library is the reference itself.
TEST(ParseSeed, AgreesWithThirtyTwoBitStrtoul) {
  for (const char* text : {"1", "-1", "4294967296", "-4294967296", " +7x", "-2147483649"}) {
    EXPECT_EQ(parse_seed(text), std::strtoul(text, nullptr, 10)) << text;
  }
}
#endif

TEST(SeedNames, SeedsOfTwoToTheThirtyOneAndAboveShowNegative) {
  const struct {
    std::uint32_t seed;
    std::int32_t shown;
    const char* name;
  } cases[] = {
      {1, 1, "zqr1.nes"},
      {42, 42, "zqr42.nes"},
      {2147483647U, 2147483647, "zqr2147483647.nes"},
      {2147483648U, INT32_MIN, "zqr-2147483648.nes"},
      {4294967254U, -42, "zqr-42.nes"},
      {4294967295U, -1, "zqr-1.nes"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(signed_seed(c.seed), c.shown) << c.seed;
    EXPECT_EQ(seed_output_name(c.seed), c.name) << c.seed;
  }
}

TEST(SeedFromClock, IsTheClocksLowThirtyTwoBits) {
  // Reading the clock on both sides bounds the seed without needing the same second throughout.
  const auto before = static_cast<std::uint32_t>(std::time(nullptr));
  const std::uint32_t seed = seed_from_clock();
  const auto after = static_cast<std::uint32_t>(std::time(nullptr));
  EXPECT_GE(seed, before);
  EXPECT_LE(seed, after);
}

}  // namespace
}  // namespace zidaza::core
