// The AVX-512 form of the bulk engine: sixteen lanes, one 512-bit register.
// Only this file's own code is built for AVX-512 (the headers before the
// target region stay baseline code), so that nothing built here can be
// picked by the linker for code that runs without it.
#include "engine/bulk_kernel.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512dq,prefer-vector-width=512")
#endif

#include "engine/bulk_lanes.h"

namespace zidaza::engine::bulk_detail {

void place_seeds_avx512(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                        PlacementSink& sink) {
  place_with_lanes<16, Reduce::vector>(first, last, more_upgrades, sink);
}

}  // namespace zidaza::engine::bulk_detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
