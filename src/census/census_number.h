// The one reading of a number that the census takes from outside: the
// command line's seeds and counts, and the keys of a census file.
#ifndef ZIDAZA_CENSUS_CENSUS_NUMBER_H
#define ZIDAZA_CENSUS_CENSUS_NUMBER_H

#include <cstdint>
#include <optional>
#include <string_view>

namespace zidaza::census {

// Reads `text` as a whole decimal number in its canonical form, as the
// census itself writes numbers: digits only (no sign, blank or other
// character), no leading zero but in "0" itself. Returns nothing when the
// text is not such a number or its value lies outside lowest to highest.
std::optional<std::uint64_t> read_decimal(std::string_view text, std::uint64_t lowest,
                                          std::uint64_t highest);

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_NUMBER_H
