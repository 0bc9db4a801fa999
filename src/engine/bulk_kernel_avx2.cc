// The AVX2 form of the bulk engine: eight lanes, one 256-bit register.
// Only this file's own code is built for AVX2 (the headers before the
// target region stay baseline code), so that nothing built here can be
// picked by the linker for code that runs without AVX2.
#include "engine/bulk_kernel.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "engine/bulk_lanes.h"

namespace zidaza::engine::bulk_detail {

void place_seeds_avx2(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                      PlacementSink& sink) {
  place_with_lanes<8, Reduce::vector>(first, last, more_upgrades, sink);
}

}  // namespace zidaza::engine::bulk_detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
