// The AVX-512 form of the bulk engine: sixteen lanes, one 512-bit register.
// Only this file's own code is built for AVX-512 (the headers before the
// target region stay baseline code), so that nothing built here can be
// picked by the linker for code that runs without it.
#include "bulk/bulk_kernel.h"

#if defined(ZIDAZA_BULK_X86)
#include <immintrin.h>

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

struct Avx512Form : PortableForm<16> {
  static __m512i as_vector(Lanes lanes) { return reinterpret_cast<__m512i>(lanes); }
  static Lanes as_lanes(__m512i vector) { return reinterpret_cast<Lanes>(vector); }

  static Lanes row_places(Lanes words) {
    const __m512i draws = _mm512_srli_epi32(as_vector(words), 1);
    const __m512i multiplier = _mm512_set1_epi32(static_cast<int>(kLocationsMultiplier));
    // The 64-bit products of the even lanes and of the odd lanes; the
    // quotient (product >> 37) of an even lane lands in its low half, that
    // of an odd lane, shifted by 5 only, in its high half.
    const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(draws, multiplier), kLocationsShift);
    const __m512i odd = _mm512_srli_epi64(
        _mm512_mul_epu32(_mm512_srli_epi64(draws, 32), multiplier), kLocationsShift - 32);
    const __m512i quotient = _mm512_mask_blend_epi32(0xAAAA, even, odd);
    const __m512i location =
        _mm512_sub_epi32(draws, _mm512_mullo_epi32(quotient, _mm512_set1_epi32(NUM_LOCATIONS)));
    const __m512i lane_of = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return as_lanes(_mm512_add_epi32(_mm512_slli_epi32(location, 4), lane_of));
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
                             _mm_load_si128(reinterpret_cast<const __m128i*>(rows + 16 * loc))))),
       ...);
    }
    (std::make_index_sequence<NUM_LOCATIONS>{});
    // Each group's answers go to the fields of the key items found there.
    const __m512i low_table = _mm512_loadu_si512(low_fields_of_keys.data());
    const __m512i high_table = _mm512_loadu_si512(high_fields_of_keys.data());
    __m512i low = _mm512_setzero_si512();
    __m512i high = _mm512_setzero_si512();
    [&]<std::size_t... g>(std::index_sequence<g...>) {
      ((low = _mm512_ternarylogic_epi32(
            low, _mm512_permutexvar_epi32(_mm512_cvtepu8_epi32(found[g]), low_table),
            _mm512_set1_epi32(static_cast<int>(location_groups.answers[g] * 0x10001U)), 0xF8),
        high = _mm512_ternarylogic_epi32(
            high, _mm512_permutexvar_epi32(_mm512_cvtepu8_epi32(found[g]), high_table),
            _mm512_set1_epi32(static_cast<int>(location_groups.answers[g] * 0x10001U)), 0xF8)),
       ...);
    }
    (std::make_index_sequence<location_groups.count>{});
    _mm512_store_si512(low_fields, low);
    _mm512_store_si512(high_fields, high);
    // collect_from_fields in every lane: four rounds, each collecting the key
    // items whose field has the bit of the set collected so far.
    const __m512i one = _mm512_set1_epi32(1);
    __m512i collected = _mm512_setzero_si512();
    for (int round = 0; round < NUM_KEY_ITEMS; ++round) {
      const __m512i low_reached = _mm512_srlv_epi32(low, collected);
      const __m512i high_reached = _mm512_srlv_epi32(high, collected);
      collected = _mm512_or_si512(
          _mm512_or_si512(
              _mm512_and_si512(low_reached, one),
              _mm512_and_si512(_mm512_srli_epi32(low_reached, 15), _mm512_set1_epi32(2))),
          _mm512_or_si512(
              _mm512_and_si512(_mm512_slli_epi32(high_reached, 2), _mm512_set1_epi32(4)),
              _mm512_and_si512(_mm512_srli_epi32(high_reached, 13), _mm512_set1_epi32(8))));
    }
    return _mm512_cmpeq_epi32_mask(collected, _mm512_set1_epi32(static_cast<int>(ALL_KEYS)));
  }
};

}  // namespace

void place_seeds_avx512(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                        PlacementSink& sink) {
  place_with<Avx512Form>(first, last, more_upgrades, sink);
}

}  // namespace zidaza::bulk::detail

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif
#endif  // ZIDAZA_BULK_X86
