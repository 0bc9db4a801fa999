// What the seed box makes of a race line or a link pasted into it, and the
// word after a run on whether the run's layout is the race line's.
#ifndef ZIDAZA_WEB_PAGE_RACE_H
#define ZIDAZA_WEB_PAGE_RACE_H

#include <string>
#include <string_view>

namespace zidaza::web {

// Reads `text`, the seed box's text, as a race line (core::read_race_line)
// or as a link or fragment with a seed ("...zidaza.html#seed=42&u",
// "#seed=42&u"), and returns the JSON object {"kind": "race", "link" or
// "none", "seed": the seed as the seed line shows it, for the box,
// "moreUpgrades", "checkCode": the race line's, else "", "note": what the
// box says it read}; for "none" the other members are empty or false.
std::string pasted_json(std::string_view text);

// Returns what a run whose race line is `run_line` (core::race_line) says
// of the race line `pasted` read into the form: that its check code
// matches, that it does not (another layout), or that the run is not of the
// race line's seed and option; "" when `pasted` is no race line.
std::string race_check(std::string_view pasted, std::string_view run_line);

}  // namespace zidaza::web

#endif  // ZIDAZA_WEB_PAGE_RACE_H
