/*
 * Checks what read_seed reports beside the number itself: how many digits it took, the offset
 * where they end, and whether a minus sign or an overflow shaped the value. Each row is also read
 * by parse_seed, and the two values must agree.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/seed.h"

namespace zidaza::core {
namespace {

TEST(ReadSeed, SaysWhereTheDigitsEndAndWhatWasTaken) {
  struct Case {
    std::string_view text;
    std::uint32_t value;
    std::size_t digits;
    std::size_t rest;
    bool negative;
    bool saturated;
  };
  // The rest is an offset: "  +7x" has two blanks, a sign and one digit, so it is 4. "-1" wraps to
  // 4294967295, one below 2 to the 32nd.
  const Case cases[] = {
      {"42", 42, 2, 2, false, false},
      {"42 u", 42, 2, 2, false, false},
      {"  +7x", 7, 1, 4, false, false},
      {"-1", 4294967295U, 1, 2, true, false},
      {"-0", 0, 1, 2, true, false},
      {"0x2A", 0, 1, 1, false, false},
      {"3.7", 3, 1, 1, false, false},
      {"99999999999", 4294967295U, 11, 11, false, true},
      {"-99999999999 u", 4294967295U, 11, 12, true, true},
      // Without digits nothing is read, blanks and sign included.
      {"", 0, 0, 0, false, false},
      {"abc", 0, 0, 0, false, false},
      {" -", 0, 0, 0, false, false},
      {"+-5", 0, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    const SeedReading reading = read_seed(c.text);
    EXPECT_EQ(reading.value, c.value) << c.text;
    EXPECT_EQ(reading.digits, c.digits) << c.text;
    EXPECT_EQ(reading.rest, c.rest) << c.text;
    EXPECT_EQ(reading.negative, c.negative) << c.text;
    EXPECT_EQ(reading.saturated, c.saturated) << c.text;
    EXPECT_EQ(reading.value, parse_seed(c.text)) << c.text;
  }
}

}  // namespace
}  // namespace zidaza::core
