// What the forms of the bulk engine share: the constant tables they work
// from, the form constants that each form's own file defines, and every
// header that the forms' common source (bulk_lanes.h) needs, so that a
// form's file can include them all before it switches on its vector unit.
#ifndef ZIDAZA_BULK_BULK_KERNEL_H
#define ZIDAZA_BULK_BULK_KERNEL_H

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "bulk/bulk_placement.h"
#include "engine/glibc_random.h"
#include "engine/location_table.h"
#include "engine/placement.h"
#include "engine/playthrough.h"
#include "engine/reachability.h"

namespace zidaza::bulk::detail {

// The forms work on the engine's own table and constants throughout.
using namespace zidaza::engine;

// The locations grouped by their reachable_with answers, which are all that
// the reachability check asks of a location: group[loc] is the group of loc,
// answers[g] the answers of group g, for the first `count` groups.
struct LocationGroups {
  std::array<std::uint8_t, NUM_LOCATIONS> group{};
  std::array<std::uint16_t, NUM_LOCATIONS> answers{};
  std::size_t count = 0;
};

inline constexpr LocationGroups location_groups = [] {
  LocationGroups groups;
  for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
    std::size_t g = 0;
    while (g < groups.count && groups.answers[g] != reachable_with[loc]) {
      ++g;
    }
    if (g == groups.count) {
      groups.answers[groups.count++] = reachable_with[loc];
    }
    groups.group[loc] = static_cast<std::uint8_t>(g);
  }
  return groups;
}();

// Every code a run's placement can hold is below kCodeTable, so that a table
// of kCodeTable entries, indexed by the code, covers them all.
inline constexpr std::size_t kCodeTable = 16;
static_assert([] {
  for (const ItemCode code : starting_items) {
    if (code >= kCodeTable) {
      return false;
    }
  }
  for (const ItemCode code : upgrade_pool) {
    if (code >= kCodeTable) {
      return false;
    }
  }
  return true;
}());

// For each code, the bit of the key item it is (key_bit), or 0.
inline constexpr std::array<std::uint8_t, kCodeTable> key_bit_of_code = [] {
  std::array<std::uint8_t, kCodeTable> bits{};
  for (std::size_t code = 0; code < kCodeTable; ++code) {
    bits[code] = static_cast<std::uint8_t>(key_bit(static_cast<ItemCode>(code)));
  }
  return bits;
}();

// In the lanes, each placement's any_copy_fields is held in kFieldWords
// words of 32 bits, kFieldsPerWord fields each, as keys_reached_in<32>
// reads them.
inline constexpr std::size_t kFieldWordBits = 32;
inline constexpr std::size_t kFieldBits = reachability_detail::kFieldBits;
inline constexpr std::size_t kFieldsPerWord = kFieldWordBits / kFieldBits;
inline constexpr std::size_t kFieldWords = NUM_KEY_ITEMS / kFieldsPerWord;
static_assert(kFieldsPerWord * kFieldWords == NUM_KEY_ITEMS);
using FieldWords = std::array<std::uint32_t, kFieldWords>;

// For a set of key items (bit k for key item k), the bits of field word w
// that they fill, all kFieldBits bits of each of their fields there, given
// the set shifted down by w * kFieldsPerWord: fields_of_keys[keys] depends
// only on the set's lowest kFieldsPerWord bits.
inline constexpr std::array<std::uint32_t, kCodeTable> fields_of_keys = [] {
  std::array<std::uint32_t, kCodeTable> fields{};
  for (std::size_t keys = 0; keys < fields.size(); ++keys) {
    for (std::size_t j = 0; j < kFieldsPerWord; ++j) {
      if ((keys >> j & 1U) != 0) {
        fields[keys] |= ((std::uint32_t{1} << kFieldBits) - 1) << (j * kFieldBits);
      }
    }
  }
  return fields;
}();
inline constexpr std::size_t kKeysOfFieldWord = std::size_t{1} << kFieldsPerWord;

// Each group's answers in every field of a field word.
inline constexpr std::array<std::uint32_t, NUM_LOCATIONS> word_answers = [] {
  std::array<std::uint32_t, NUM_LOCATIONS> answers{};
  for (std::size_t g = 0; g < location_groups.count; ++g) {
    for (std::size_t j = 0; j < kFieldsPerWord; ++j) {
      answers[g] |= std::uint32_t{location_groups.answers[g]} << (j * kFieldBits);
    }
  }
  return answers;
}();

// One lane's draws among the words of all lanes, as chosen_copy reads them:
// draw t comes from the word `stride` words after that of draw t - 1. Here,
// outside any form's target region, so that the engine's functions can take
// it in.
struct StridedDraws {
  const std::uint32_t* first;
  std::size_t stride;

  std::int32_t operator()(std::size_t t) const {
    return static_cast<std::int32_t>(first[t * stride] >> 1);
  }
};

// The same, one draw at a time, as replace_missiles takes them.
struct StridedSource {
  const std::uint32_t* next_word;
  std::size_t stride;

  std::int32_t next() {
    const std::uint32_t word = *next_word;
    next_word += stride;
    return static_cast<std::int32_t>(word >> 1);
  }
};

// One lane's placement among placements held location by location: the code
// at loc is rows[loc * lanes + lane].
struct ColumnCodes {
  const ItemCode* rows;
  std::size_t lanes;
  std::size_t lane;

  ItemCode operator()(std::size_t loc) const { return rows[loc * lanes + lane]; }
};

// The forms, each defined in its own file; those for particular vector
// units exist only where ZIDAZA_BULK_X86 is defined.
extern const Form portable_form;
extern const Form sse2_form;
extern const Form avx2_form;
extern const Form avx512_form;

}  // namespace zidaza::bulk::detail

#endif  // ZIDAZA_BULK_BULK_KERNEL_H
