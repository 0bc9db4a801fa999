// Reading a seed argument, showing a seed, and naming an output file.
#ifndef ZIDAZA_CORE_SEED_H
#define ZIDAZA_CORE_SEED_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zidaza::core {

// The output's name when it is not named after the seed.
inline constexpr std::string_view DEFAULT_OUTPUT_NAME = "zqr.nes";

// Reads `text` as strtoul reads base 10 into an unsigned 32-bit result, on
// every platform: leading white space and one sign are taken, digits are read
// up to the first other character and the rest is ignored. No digits reads as
// 0, a magnitude of 2^32 or more as 4294967295, and a minus sign gives 2^32
// minus the magnitude.
std::uint32_t parse_seed(std::string_view text);

// How parse_seed read a text, for telling the user.
struct SeedReading {
  // What parse_seed returns.
  std::uint32_t value = 0;
  // How many decimal digits were read; 0 when there were none.
  std::size_t digits = 0;
  // Where the ignored rest begins: the text's length when nothing follows
  // the digits (or, without digits, 0).
  std::size_t rest = 0;
  // A minus sign stood before the digits.
  bool negative = false;
  // The magnitude was 2^32 or more, so the value is 4294967295.
  bool saturated = false;
};

// Reads `text` exactly as parse_seed does, and says how.
SeedReading read_seed(std::string_view text);

// The seed as the seed line and the seed-named file show it: values of 2^31
// and above are negative.
std::int32_t signed_seed(std::uint32_t seed);

// Returns "zqr%d.nes" filled with the signed form of `seed`; at most 18
// characters ("zqr-2147483648.nes").
std::string seed_output_name(std::uint32_t seed);

// Returns the clock's seconds since the epoch, reduced to their low 32 bits.
std::uint32_t seed_from_clock();

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_SEED_H
