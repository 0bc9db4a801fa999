// The function that the page's seed-finding workers call: the engine and the
// filter, compiled to WebAssembly on their own for the workers. Built with
// WebAssembly's vector instructions, it places its seeds with the bulk
// engine; built without them, for browsers that lack them, seed by seed.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>

#include "web/seed_finder.h"

namespace {

std::string result;

#if defined(__wasm_simd128__)
constexpr auto kSeedEngine = zidaza::web::SeedEngine::bulk;
#else
constexpr auto kSeedEngine = zidaza::web::SeedEngine::single_seed;
#endif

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
      seed, seeds, kSeedEngine);
  return result.c_str();
}

}  // extern "C"
