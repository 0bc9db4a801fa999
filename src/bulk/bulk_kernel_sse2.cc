// The SSE2 form of the bulk engine: four lanes, one 128-bit register, the
// x86-64 baseline, so that every x86-64 processor runs it.
#include "bulk/bulk_kernel.h"

#if defined(ZIDAZA_BULK_X86)
#include <immintrin.h>

#include "bulk/bulk_lanes.h"

namespace zidaza::bulk::detail {
namespace {

struct Sse2Lanes : LaneByLane<GnuLanes<4>::type, 4> {
  static constexpr std::string_view name = "sse2";

  static __m128i as_vector(Vector lanes) { return reinterpret_cast<__m128i>(lanes); }
  static Vector as_lanes(__m128i vector) { return reinterpret_cast<Vector>(vector); }

  static Vector quotient(Vector draws) {
    // The 64-bit products of the even lanes and of the odd lanes; the
    // quotient of an even lane lands in its low half, that of an odd lane,
    // shifted by 32 less, in its high half.
    static_assert(kLocationsMultiplier < (std::uint64_t{1} << 32) && kLocationsShift >= 32);
    const __m128i multiplier = _mm_set1_epi32(static_cast<int>(kLocationsMultiplier));
    const __m128i even =
        _mm_srli_epi64(_mm_mul_epu32(as_vector(draws), multiplier), kLocationsShift);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(as_vector(draws), 32), multiplier);
    const __m128i odd_high = _mm_slli_epi64(_mm_srli_epi64(odd, kLocationsShift), 32);
    return as_lanes(_mm_or_si128(even, odd_high));
  }

  static std::uint32_t lanes_equal(Vector v, std::uint32_t x) {
    const __m128i equal = _mm_cmpeq_epi32(as_vector(v), _mm_set1_epi32(static_cast<int>(x)));
    return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(equal)));
  }
};

bool sse2_usable() { return true; }

KernelRun place_sse2(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                     PlacementSink& sink) {
  return place_with<Sse2Lanes>(first, last, more_upgrades, sink);
}

}  // namespace

extern const Form sse2_form = {VectorUnit::sse2, Sse2Lanes::name, Sse2Lanes::lanes, &sse2_usable,
                               &place_sse2};

}  // namespace zidaza::bulk::detail
#endif  // ZIDAZA_BULK_X86
