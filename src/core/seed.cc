#include "core/seed.h"

#include <ctime>

namespace zidaza::core {
namespace {

// White space as the C locale's isspace knows it; a locale must not change
// what a seed argument means.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

SeedReading read_seed(std::string_view text) {
  SeedReading reading;
  std::size_t pos = 0;
  while (pos < text.size() && is_space(text[pos])) {
    ++pos;
  }
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 32;
  std::uint64_t magnitude = 0;
  bool overflow = false;
  const std::size_t first_digit = pos;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    if (!overflow) {
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(text[pos] - '0');
      overflow = magnitude >= kLimit;
    }
  }
  reading.digits = pos - first_digit;
  if (reading.digits == 0) {
    // Without digits nothing is read, the blanks and the sign included.
    return reading;
  }
  reading.rest = pos;
  reading.negative = negative;
  reading.saturated = overflow;
  // Out of range saturates whatever the sign, as strtoul does.
  if (overflow) {
    reading.value = 0xFFFFFFFFU;
    return reading;
  }
  const auto value = static_cast<std::uint32_t>(magnitude);
  reading.value = negative ? static_cast<std::uint32_t>(0U - value) : value;
  return reading;
}

std::uint32_t parse_seed(std::string_view text) { return read_seed(text).value; }

std::int32_t signed_seed(std::uint32_t seed) {
  // Two's complement reading, spelled out so that it does not depend on the
  // compiler's conversion rules.
  return seed < 0x80000000U ? static_cast<std::int32_t>(seed)
                            : static_cast<std::int32_t>(seed - 0x80000000U) - 0x7FFFFFFF - 1;
}

std::string seed_output_name(std::uint32_t seed) {
  return "zqr" + std::to_string(signed_seed(seed)) + ".nes";
}

std::uint32_t seed_from_clock() {
  const std::time_t now = std::time(nullptr);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now) & 0xFFFFFFFFU);
}

}  // namespace zidaza::core
