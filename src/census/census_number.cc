#include "census/census_number.h"

namespace zidaza::census {

std::optional<std::uint64_t> read_decimal(std::string_view text, std::uint64_t lowest,
                                          std::uint64_t highest) {
  // "0" alone is canonical; "03" would name the same count as "3", and a
  // file holding both would count it twice.
  if (text.empty() || (text.size() > 1 && text.front() == '0')) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checked before it is taken, so a long text cannot wrap around.
    if (digit > highest || value > (highest - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  if (value < lowest) {
    return std::nullopt;
  }
  return value;
}

}  // namespace zidaza::census
