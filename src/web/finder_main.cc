// The function that the page's seed-finding worker calls: the engine and the
// filter, compiled to WebAssembly on their own for the worker.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>

#include "web/seed_finder.h"

namespace {

std::string result;

}  // namespace

extern "C" {

// Searches `count` seeds from `from` (JavaScript numbers) for one whose
// layout, with more upgrades when `more_upgrades` is 1, passes `filter`;
// returns web::find_seed's JSON, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zidaza_find(const char* filter, int more_upgrades, double from,
                                             double count) {
  const auto seed = from >= 1 && from <= 4294967295.0 ? static_cast<std::uint32_t>(from) : 1U;
  const auto seeds = count >= 1 && count <= 1e6 ? static_cast<std::uint32_t>(count) : 1U;
  result = zidaza::web::find_seed(
      filter == nullptr ? "" : filter,
      more_upgrades != 0 ? zidaza::engine::MoreUpgrades::on : zidaza::engine::MoreUpgrades::off,
      seed, seeds);
  return result.c_str();
}

}  // extern "C"
