// The page's "Find a seed": a search, a batch of seeds at a time, for a seed
// whose layout passes a filter written as the console's --where reads it.
// The page's workers call it again and again, each on its own blocks of the
// seeds from a random start, so that the page stays responsive and can show
// its progress and stop.
#ifndef ZIDAZA_WEB_SEED_FINDER_H
#define ZIDAZA_WEB_SEED_FINDER_H

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/placement.h"

namespace zidaza::web {

// How a batch's layouts are made: seed by seed with the engine, or side by
// side with the bulk engine's widest usable form (the portable one in
// WebAssembly, whose vector instructions make it the faster there). Both
// give every seed the same layout.
enum class SeedEngine { single_seed, bulk };

// Looks at up to `count` seeds, from `from` on, wrapping from 4294967295 to
// 1 (seed 0 stands for no seed and is skipped), and stops at the first whose
// layout with `more_upgrades` passes the filter `filter_text`. Returns a
// JSON object: "ok" (false when the filter cannot be read), "error" (the
// message of core::filter_error_message, else ""), "filter" (the filter in
// its own words), "scanned" (seeds looked at), "next" (the seed to go on
// from), and "found": null, or the seed found as an object with "seed" (as
// the seed line shows it), "value" (1 to 4294967295), "moreUpgrades",
// "checkCode", "spheres", "attempts" and "raceLine". The bulk engine places
// the whole batch even when an early seed passes.
std::string find_seed(std::string_view filter_text, engine::MoreUpgrades more_upgrades,
                      std::uint32_t from, std::uint32_t count, SeedEngine seed_engine);

}  // namespace zidaza::web

#endif  // ZIDAZA_WEB_SEED_FINDER_H
