// An independent reading of the seed argument's rules, through the C
// library's strtoull, for the tests and the fuzz targets to compare the
// program against. Header-only and free of any test framework.
#ifndef ZIDAZA_TESTS_SUPPORT_REFERENCE_SEED_H
#define ZIDAZA_TESTS_SUPPORT_REFERENCE_SEED_H

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace zidaza::testing {

static_assert(sizeof(unsigned long long) == 8, "the reference needs a 64-bit strtoull");

// Reads the C string `text` with the C library's strtoull in base 10, whose
// 64 bits hold every 32-bit magnitude, then clamps it into 32 bits: a
// magnitude of 2^32 or more reads as 4294967295 whatever the sign, and a
// minus sign gives 2^32 minus the magnitude. White space is the C locale's,
// as the program never calls setlocale.
inline std::uint32_t reference_seed(const char* text) {
  const char* first = text;
  while (std::isspace(static_cast<unsigned char>(*first)) != 0) {
    ++first;
  }
  const bool negative = *first == '-';
  errno = 0;
  const unsigned long long read = std::strtoull(text, nullptr, 10);
  if (errno == ERANGE) {
    return 0xFFFFFFFFU;
  }
  // strtoull has already negated a minus sign in 64 bits; undo that to get
  // the magnitude back.
  const unsigned long long magnitude = negative ? 0ULL - read : read;
  if (magnitude > 0xFFFFFFFFULL) {
    return 0xFFFFFFFFU;
  }
  return negative ? static_cast<std::uint32_t>(0x100000000ULL - magnitude)
                  : static_cast<std::uint32_t>(magnitude);
}

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_REFERENCE_SEED_H
