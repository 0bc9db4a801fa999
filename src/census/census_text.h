// The census as text: the summary printed on standard output, and the
// numbers of the progress line.
#ifndef ZIDAZA_CENSUS_CENSUS_TEXT_H
#define ZIDAZA_CENSUS_CENSUS_TEXT_H

#include <cstdint>
#include <string>
#include <vector>

#include "census/census_figures.h"

namespace zidaza::census {

// `value` in decimal with a comma before each group of three digits from
// the right: 1234567 is "1,234,567".
std::string with_commas(std::uint64_t value);

// A count of seeds in words, its number grouped as with_commas does: "1
// seed", "100,000 seeds".
std::string seeds_text(std::uint64_t count);

// Appends to `text` what printf makes of `format` and the values, up to
// 511 bytes. MinGW builds take the C99 printf of MinGW-w64 (the census is
// built with __USE_MINGW_ANSI_STDIO), whose format checks are gnu_printf's.
#ifdef __MINGW32__
[[gnu::format(gnu_printf, 2, 3)]]
#else
[[gnu::format(printf, 2, 3)]]
#endif
void add(std::string& text, const char* format, ...);

// Whole seconds as hours, minutes and seconds: "1:02:03".
std::string duration_text(double seconds);

// The summary of `runs`: per run its range, the attempts' spread, the seeds
// by spheres, the placement hash and the key items by location; then the
// key location choices, when `seconds` is above 0 the rate, and last a line
// per run that names the forms of the bulk engine that placed it.
std::string summary_text(const std::vector<Figures>& runs, const KeyLocationChoices& choices,
                         double seconds);

}  // namespace zidaza::census

#endif  // ZIDAZA_CENSUS_CENSUS_TEXT_H
