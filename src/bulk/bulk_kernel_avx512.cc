// The AVX-512 form of the bulk engine: sixteen lanes, one 512-bit register.
// Only this file's own code after the target region begins is built for
// AVX-512 (the headers and the check of the processor before it stay
// baseline code), so that nothing built for AVX-512 runs, or is picked by the
// linker for code that runs, without it.
#include "bulk/bulk_kernel.h"

#if defined(ZIDAZA_BULK_X86)
#include <immintrin.h>

namespace zidaza::bulk::detail {
namespace {

bool avx512_usable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
}

}  // namespace
}  // namespace zidaza::bulk::detail

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512vl,avx512dq"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512dq,prefer-vector-width=512")
// GCC 12's AVX-512 intrinsics start from a vector left undefined on purpose,
// which its own warnings, once the intrinsics are inlined, take for a value
// used uninitialized.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "bulk/bulk_lanes.h"

namespace zidaza::bulk::detail {
namespace {

struct Avx512Lanes : LaneByLane<GnuLanes<16>::type, 16> {
  static constexpr std::string_view name = "avx512";
  using KeyBits = __m128i;

  static __m512i as_vector(Vector lanes) { return reinterpret_cast<__m512i>(lanes); }
  static Vector as_lanes(__m512i vector) { return reinterpret_cast<Vector>(vector); }

  static Vector quotient(Vector draws) {
    // The 64-bit products of the even lanes and of the odd lanes; the
    // quotient of an even lane lands in its low half, that of an odd lane,
    // shifted by 32 less, in its high half.
    static_assert(kLocationsMultiplier < (std::uint64_t{1} << 32) && kLocationsShift >= 32);
    const __m512i multiplier = _mm512_set1_epi32(static_cast<int>(kLocationsMultiplier));
    const __m512i even =
        _mm512_srli_epi64(_mm512_mul_epu32(as_vector(draws), multiplier), kLocationsShift);
    const __m512i odd =
        _mm512_srli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(as_vector(draws), 32), multiplier),
                          kLocationsShift - 32);
    return as_lanes(_mm512_mask_blend_epi32(0xAAAA, even, odd));
  }

  // The key bits of the row's sixteen codes, a byte each.
  static KeyBits key_bits(const ItemCode* row) {
    static_assert(kCodeTable == sizeof(__m128i) && lanes == sizeof(__m128i));
    const __m128i table = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key_bit_of_code.data()));
    return _mm_shuffle_epi8(table, _mm_load_si128(reinterpret_cast<const __m128i*>(row)));
  }

  static Vector widen(KeyBits bits) { return as_lanes(_mm512_cvtepu8_epi32(bits)); }

  static Vector lookup(const std::array<std::uint32_t, kCodeTable>& table, Vector index) {
    static_assert(kCodeTable == lanes);
    return as_lanes(_mm512_permutexvar_epi32(as_vector(index), _mm512_loadu_si512(table.data())));
  }

  static std::uint32_t lanes_equal(Vector v, std::uint32_t x) {
    return _mm512_cmpeq_epi32_mask(as_vector(v), _mm512_set1_epi32(static_cast<int>(x)));
  }
};

KernelRun place_avx512(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                       PlacementSink& sink) {
  return place_with<Avx512Lanes>(first, last, more_upgrades, sink);
}

}  // namespace
}  // namespace zidaza::bulk::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

namespace zidaza::bulk::detail {

extern const Form avx512_form = {VectorUnit::avx512, Avx512Lanes::name, Avx512Lanes::lanes,
                                 &avx512_usable, &place_avx512};

}  // namespace zidaza::bulk::detail
#endif  // ZIDAZA_BULK_X86
