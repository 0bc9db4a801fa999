// Reading a seed argument and naming an output file after a seed.
#ifndef ZIDAZA_FRONTEND_SEED_H
#define ZIDAZA_FRONTEND_SEED_H

#include <array>
#include <cstdint>
#include <string_view>

namespace zidaza::frontend {

// Reads `text` as strtoul reads base 10 into an unsigned 32-bit result, on
// every platform: leading white space and one sign are taken, digits are read
// up to the first other character and the rest is ignored. No digits reads as
// 0, a magnitude of 2^32 or more as 4294967295, and a minus sign gives 2^32
// minus the magnitude.
std::uint32_t parse_seed(std::string_view text);

// The seed as the seed line and the seed-named file show it: values of 2^31
// and above are negative.
std::int32_t signed_seed(std::uint32_t seed);

// Room for the longest seed-named output name, "zqr-2147483648.nes", and its
// terminator.
using OutputName = std::array<char, 19>;

// Returns "zqr%d.nes" filled with the signed form of `seed`.
OutputName seed_output_name(std::uint32_t seed);

// Returns the clock's seconds since the epoch, reduced to their low 32 bits.
std::uint32_t seed_from_clock();

}  // namespace zidaza::frontend

#endif  // ZIDAZA_FRONTEND_SEED_H
