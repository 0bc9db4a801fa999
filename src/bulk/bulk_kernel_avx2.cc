// The AVX2 form of the bulk engine: eight lanes, one 256-bit register.
// Only this file's own code is built for AVX2 (the headers before the
// target region stay baseline code), so that nothing built here can be
// picked by the linker for code that runs without AVX2.
#include "bulk/bulk_kernel.h"

#if defined(ZIDAZA_BULK_X86)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "bulk/bulk_lanes.h"

namespace zidaza::bulk::detail {
namespace {

struct Avx2Form : PortableForm<8> {
  static __m256i as_vector(Lanes lanes) { return reinterpret_cast<__m256i>(lanes); }
  static Lanes as_lanes(__m256i vector) { return reinterpret_cast<Lanes>(vector); }

  static Lanes row_places(Lanes words) {
    const __m256i draws = _mm256_srli_epi32(as_vector(words), 1);
    const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(kLocationsMultiplier));
    // The 64-bit products of the even lanes and of the odd lanes; the
    // quotient (product >> 37) of an even lane lands in its low half, that
    // of an odd lane, shifted by 5 only, in its high half.
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(draws, multiplier), kLocationsShift);
    const __m256i odd = _mm256_srli_epi64(
        _mm256_mul_epu32(_mm256_srli_epi64(draws, 32), multiplier), kLocationsShift - 32);
    const __m256i quotient = _mm256_blend_epi32(even, odd, 0xAA);
    const __m256i location =
        _mm256_sub_epi32(draws, _mm256_mullo_epi32(quotient, _mm256_set1_epi32(NUM_LOCATIONS)));
    const __m256i lane_of = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    return as_lanes(_mm256_add_epi32(_mm256_slli_epi32(location, 3), lane_of));
  }

  static std::uint32_t may_pass(const ItemCode* rows, std::uint32_t* low_fields,
                                std::uint32_t* high_fields) {
    // The key items of each group of locations, lane by lane as bytes: the
    // bit of each key item that stands at one of the group's locations.
    const __m128i key_bits =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(key_bit_of_code.data()));
    __m128i found[location_groups.count] = {};
    [&]<std::size_t... loc>(std::index_sequence<loc...>) {
      ((found[location_groups.group[loc]] = _mm_or_si128(
            found[location_groups.group[loc]],
            _mm_shuffle_epi8(key_bits,
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows + 8 * loc))))),
       ...);
    }
    (std::make_index_sequence<NUM_LOCATIONS>{});
    // Each group's answers go to the fields of the key items found there:
    // the low fields depend on key bits 0 and 1, the high ones on bits 2 and
    // 3 in the same way, so one eight-entry lookup serves both.
    const __m256i table =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(low_fields_of_keys.data()));
    __m256i low = _mm256_setzero_si256();
    __m256i high = _mm256_setzero_si256();
    [&]<std::size_t... g>(std::index_sequence<g...>) {
      ((low = _mm256_or_si256(
            low, _mm256_and_si256(
                     _mm256_permutevar8x32_epi32(table, _mm256_cvtepu8_epi32(found[g])),
                     _mm256_set1_epi32(static_cast<int>(location_groups.answers[g] * 0x10001U)))),
        high = _mm256_or_si256(
            high, _mm256_and_si256(
                      _mm256_permutevar8x32_epi32(
                          table, _mm256_srli_epi32(_mm256_cvtepu8_epi32(found[g]), 2)),
                      _mm256_set1_epi32(static_cast<int>(location_groups.answers[g] * 0x10001U))))),
       ...);
    }
    (std::make_index_sequence<location_groups.count>{});
    _mm256_store_si256(reinterpret_cast<__m256i*>(low_fields), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(high_fields), high);
    // collect_from_fields in every lane: four rounds, each collecting the key
    // items whose field has the bit of the set collected so far.
    const __m256i one = _mm256_set1_epi32(1);
    __m256i collected = _mm256_setzero_si256();
    for (int round = 0; round < NUM_KEY_ITEMS; ++round) {
      const __m256i low_reached = _mm256_srlv_epi32(low, collected);
      const __m256i high_reached = _mm256_srlv_epi32(high, collected);
      collected = _mm256_or_si256(
          _mm256_or_si256(
              _mm256_and_si256(low_reached, one),
              _mm256_and_si256(_mm256_srli_epi32(low_reached, 15), _mm256_set1_epi32(2))),
          _mm256_or_si256(
              _mm256_and_si256(_mm256_slli_epi32(high_reached, 2), _mm256_set1_epi32(4)),
              _mm256_and_si256(_mm256_srli_epi32(high_reached, 13), _mm256_set1_epi32(8))));
    }
    const __m256i all =
        _mm256_cmpeq_epi32(collected, _mm256_set1_epi32(static_cast<int>(ALL_KEYS)));
    return static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(all)));
  }
};

}  // namespace

void place_seeds_avx2(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                      PlacementSink& sink) {
  place_with<Avx2Form>(first, last, more_upgrades, sink);
}

}  // namespace zidaza::bulk::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif  // ZIDAZA_BULK_X86
