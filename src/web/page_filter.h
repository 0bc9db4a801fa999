// The finder's filter box read for the form: the fields it gives, the
// conditions they cannot show, and a filter refused at once, because it
// cannot be read or because no seed of the whole space passes it.
#ifndef ZIDAZA_WEB_PAGE_FILTER_H
#define ZIDAZA_WEB_PAGE_FILTER_H

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/placement.h"

namespace zidaza::web {

// Returns the JSON object {"ok": whether a search may start, "readable":
// whether `text` reads as a filter, "error": core::filter_error_message, or
// core::impossibility for a filter that no seed passes, else "", "filter":
// the filter in its own words, else "", "fields": the texts of the fields
// as core::field_texts gives them, in the order that zidaza_filter takes
// them (spheres' comparison, spheres, item, "!" or "", where, key item, its
// sphere; all "" when it does not read), "rest": the conditions that the
// fields cannot show, in the filter's own words,
// "unshown": a sentence naming the conditions that the fields cannot show,
// else ""}.
std::string filter_form_json(std::string_view text);

// Returns how many of `count` seeds have a layout, with `more_upgrades`,
// that passes the filter `text`: a sample for the finder's estimate, of
// seeds apart from those its search looks at, the seeds from half the space
// away from the search's `start` on (wrapping from 4294967295 to 1, seed 0
// skipped). 0 when `text` does not read.
std::uint32_t sample_passes(std::string_view text, engine::MoreUpgrades more_upgrades,
                            std::uint32_t start, std::uint32_t count);

// The finder's progress: "Searching for FILTER: N seeds looked at, R a
// second…", then the pass rate so far, over the sample's `sample_looked`
// seeds (of which `sample_passed` passed) and the search's `scanned` (of
// which none passed, or the search would have stopped), and at the search's
// rate the time in which a match may be expected: on average 1 / rate when
// some passed, and more than the time to look at as many seeds again when
// none did.
std::string search_progress(std::string_view filter, double scanned, double seconds,
                            double sample_looked, double sample_passed);

}  // namespace zidaza::web

#endif  // ZIDAZA_WEB_PAGE_FILTER_H
