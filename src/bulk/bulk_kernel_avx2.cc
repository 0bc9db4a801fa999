// The AVX2 form of the bulk engine: eight lanes, one 256-bit register.
// Only this file's own code after the target region begins is built for
// AVX2 (the headers and the check of the processor before it stay baseline
// code), so that nothing built for AVX2 runs, or is picked by the linker for
// code that runs, without it.
#include "bulk/bulk_kernel.h"

#if defined(ZIDAZA_BULK_X86)
#include <immintrin.h>

namespace zidaza::bulk::detail {
namespace {

bool avx2_usable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

}  // namespace
}  // namespace zidaza::bulk::detail

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "bulk/bulk_lanes.h"

namespace zidaza::bulk::detail {
namespace {

struct Avx2Lanes : LaneByLane<GnuLanes<8>::type, 8> {
  static constexpr std::string_view name = "avx2";
  static constexpr bool tracks_positions = true;
  using KeyBits = __m128i;

  static __m256i as_vector(Vector lanes) { return reinterpret_cast<__m256i>(lanes); }
  static Vector as_lanes(__m256i vector) { return reinterpret_cast<Vector>(vector); }

  static Vector quotient(Vector draws) {
    // The 64-bit products of the even lanes and of the odd lanes; the
    // quotient of an even lane lands in its low half, that of an odd lane,
    // shifted by 32 less, in its high half.
    static_assert(kLocationsMultiplier < (std::uint64_t{1} << 32) && kLocationsShift >= 32);
    const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(kLocationsMultiplier));
    const __m256i even =
        _mm256_srli_epi64(_mm256_mul_epu32(as_vector(draws), multiplier), kLocationsShift);
    const __m256i odd =
        _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(as_vector(draws), 32), multiplier),
                          kLocationsShift - 32);
    return as_lanes(_mm256_blend_epi32(even, odd, 0xAA));
  }

  // The key bits of the row's eight codes, a byte each.
  static KeyBits key_bits(const ItemCode* row) {
    static_assert(kCodeTable == sizeof(__m128i));
    const __m128i table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key_bit_of_code.data()));
    return _mm_shuffle_epi8(table, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)));
  }

  static Vector widen(KeyBits bits) { return as_lanes(_mm256_cvtepu8_epi32(bits)); }

  // An eight-entry lookup, which reads the index's low three bits only: the
  // tables it serves repeat every kKeysOfFieldWord entries.
  static Vector lookup(const std::array<std::uint32_t, kCodeTable>& table, Vector index) {
    static_assert(8 % kKeysOfFieldWord == 0);
    const __m256i entries = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table.data()));
    return as_lanes(_mm256_permutevar8x32_epi32(entries, as_vector(index)));
  }

  static std::uint32_t lanes_equal(Vector v, std::uint32_t x) {
    const __m256i equal = _mm256_cmpeq_epi32(as_vector(v), _mm256_set1_epi32(static_cast<int>(x)));
    return static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(equal)));
  }
};

KernelRun place_avx2(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                     PlacementSink& sink) {
  return place_with<Avx2Lanes>(first, last, more_upgrades, sink);
}

}  // namespace
}  // namespace zidaza::bulk::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace zidaza::bulk::detail {

extern const Form avx2_form = {VectorUnit::avx2, Avx2Lanes::name, Avx2Lanes::lanes, &avx2_usable,
                               &place_avx2};

}  // namespace zidaza::bulk::detail
#endif  // ZIDAZA_BULK_X86
