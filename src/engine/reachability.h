// The verdict on a placement attempt: can the four key items, each at its
// chosen location, all be collected starting from nothing?
#ifndef ZIDAZA_ENGINE_REACHABILITY_H
#define ZIDAZA_ENGINE_REACHABILITY_H

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "engine/location_table.h"
#include "engine/requirement.h"

namespace zidaza::engine {

// The chosen location of each key item, parallel to key_items; -1 for none.
using KeyLocations = std::array<std::int32_t, NUM_KEY_ITEMS>;

// A set of collected key items: bit k stands for key_items[k].
using KeyMask = unsigned;
inline constexpr KeyMask ALL_KEYS = (1U << NUM_KEY_ITEMS) - 1;

// The collected list that holds exactly the key items of `mask`, in key item
// order, NO_ITEM in the slots left over.
constexpr std::array<ItemCode, REQ_SLOTS> collected_list(KeyMask mask) {
  std::array<ItemCode, REQ_SLOTS> list = {NO_ITEM, NO_ITEM, NO_ITEM, NO_ITEM};
  std::size_t filled = 0;
  for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
    if ((mask >> k & 1U) != 0) {
      list[filled++] = key_items[k];
    }
  }
  return list;
}

// For each location, bit m is set when item_col passes its rows with the
// key items of mask m collected. item_col treats the collected list as a set,
// so these 16 answers are all it can ever say about a location.
inline constexpr std::array<std::uint16_t, NUM_LOCATIONS> reachable_with = [] {
  std::array<std::uint16_t, NUM_LOCATIONS> table{};
  for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
    for (KeyMask mask = 0; mask <= ALL_KEYS; ++mask) {
      const auto list = collected_list(mask);
      if (item_col(list, req[loc], alt_req[loc], REQ_SLOTS, REQ_SLOTS) == 1) {
        table[loc] = static_cast<std::uint16_t>(table[loc] | 1U << mask);
      }
    }
  }
  return table;
}();

namespace reachability_detail {

// Bits of reachable_with answers for one key item in a word of four fields.
inline constexpr unsigned kFieldBits = 1U << NUM_KEY_ITEMS;

// For each item code, what multiplies a location's reachable_with answers
// into the field of the key item it is, or 0 for a code that is none.
inline constexpr std::array<std::uint64_t, 256> key_field_unit = [] {
  std::array<std::uint64_t, 256> units{};
  for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
    units[key_items[k]] = std::uint64_t{1} << (kFieldBits * k);
  }
  return units;
}();

}  // namespace reachability_detail

namespace reachability_detail {

// Adds to `keys` bit `from` of x, moved to bit k. (The vectors of the generic
// functions here go by reference only, so that a caller built for a wider
// vector unit than these functions may call them.)
template <std::size_t k, std::size_t from, class Word>
[[gnu::always_inline]] constexpr void add_key_bit(const Word& x, Word& keys) {
  if constexpr (from >= k) {
    keys |= (x >> (from - k)) & (1U << k);
  } else {
    keys |= (x << (k - from)) & (1U << k);
  }
}

}  // namespace reachability_detail

// Sets `keys` to the key items whose field has the bit of mask `held`: those
// that can be reached with the key items of `held` collected. The four
// fields of kFieldBits bits are held in kWords words of kWordBits bits, the
// same number in each: field k in word k / (NUM_KEY_ITEMS / kWords), from
// bit (k % (NUM_KEY_ITEMS / kWords)) * kFieldBits. Word is an unsigned
// integer, or a vector of them with elementwise operators, each element with
// its own fields and its own `held`.
template <std::size_t kWordBits, class Word, std::size_t kWords>
[[gnu::always_inline]] constexpr void keys_reached_in(const std::array<Word, kWords>& words,
                                                      const Word& held, Word& keys) {
  using reachability_detail::kFieldBits;
  constexpr std::size_t per_word = NUM_KEY_ITEMS / kWords;
  static_assert(per_word * kWords == NUM_KEY_ITEMS && per_word * kFieldBits <= kWordBits);
  keys = Word{};
  [&]<std::size_t... k>(std::index_sequence<k...>) {
    (reachability_detail::add_key_bit<k, (k % per_word) * kFieldBits>(words[k / per_word] >> held,
                                                                      keys),
     ...);
  }
  (std::make_index_sequence<NUM_KEY_ITEMS>{});
}

// Sets `collected` to the key items that can be collected from nothing, with
// the fields held as for keys_reached_in. Each field must only gain bits as
// its mask gains key items.
template <std::size_t kWordBits, class Word, std::size_t kWords>
[[gnu::always_inline]] constexpr void collect_in(const std::array<Word, kWords>& words,
                                                 Word& collected) {
  // As the fields only gain bits, collecting every key item that the set so
  // far reaches, all at once, grows the same set as collecting them one by
  // one in key item order; each round that collects something adds a key
  // item, so four rounds always reach the end.
  collected = Word{};
  for (int round = 0; round < NUM_KEY_ITEMS; ++round) {
    const Word held = collected;
    keys_reached_in<kWordBits>(words, held, collected);
  }
}

// keys_reached_in for four fields in one word of 64 bits.
constexpr KeyMask keys_reached(std::uint64_t fields, KeyMask held) {
  std::uint64_t keys = 0;
  keys_reached_in<64>(std::array{fields}, std::uint64_t{held}, keys);
  return static_cast<KeyMask>(keys);
}

// The key items that can be collected from nothing, given `fields`: four
// fields of kFieldBits bits, field k's bit m set when key item k can be
// reached with the key items of mask m collected. Each field must only gain
// bits as m gains key items.
constexpr KeyMask collect_from_fields(std::uint64_t fields) {
  std::uint64_t collected = 0;
  collect_in<64>(std::array{fields}, collected);
  return static_cast<KeyMask>(collected);
}

// The four fields of collect_from_fields for a placement when every copy of
// a key item may stand for it: field k's bit m is set when some location
// that holds key_items[k] can be reached with the key items of mask m.
// Where a key item has a single copy, its field is that copy's. `code_at(loc)`
// gives the placement's code at a location.
template <class CodeAt>
constexpr std::uint64_t any_copy_fields_at(const CodeAt& code_at) {
  // One term per location, written out, so that each location's answers are
  // a constant factor.
  return [&code_at]<std::size_t... loc>(std::index_sequence<loc...>) {
    using reachability_detail::key_field_unit;
    return ((reachable_with[loc] * key_field_unit[code_at(loc)]) | ...);
  }
  (std::make_index_sequence<NUM_LOCATIONS>{});
}

// The same for a placement held as one column.
constexpr std::uint64_t any_copy_fields(std::span<const ItemCode, NUM_LOCATIONS> placement) {
  return any_copy_fields_at([placement](std::size_t loc) { return placement[loc]; });
}

// Returns false when no choice of one copy for each key item in `placement`
// could pass check_reachability: not even when every key item could be
// collected at whichever of its copies is reachable, since a chosen copy is
// always one of them. True says only that some choice might pass.
constexpr bool some_copies_may_pass(std::span<const ItemCode, NUM_LOCATIONS> placement) {
  return collect_from_fields(any_copy_fields(placement)) == ALL_KEYS;
}

// `fields` with field k replaced by the reachable_with answers of `loc`.
constexpr std::uint64_t with_field(std::uint64_t fields, std::size_t k, std::size_t loc) {
  using reachability_detail::kFieldBits;
  const unsigned shift = kFieldBits * static_cast<unsigned>(k);
  const std::uint64_t field = (std::uint64_t{1} << kFieldBits) - 1;
  return (fields & ~(field << shift)) | std::uint64_t{reachable_with[loc]} << shift;
}

// Returns 1 when every key item can be collected at its chosen location,
// sweeping over the key items in order as often as a sweep still collects
// something; otherwise 0. A key item without a valid location is never
// collected.
constexpr std::int32_t check_reachability(const KeyLocations& key_loc) {
  using reachability_detail::kFieldBits;
  std::uint64_t fields = 0;
  for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
    const std::int32_t loc = key_loc[k];
    if (loc >= 0 && loc < NUM_LOCATIONS) {
      fields |= std::uint64_t{reachable_with[static_cast<std::size_t>(loc)]} << (kFieldBits * k);
    }
  }
  return collect_from_fields(fields) == ALL_KEYS ? 1 : 0;
}

}  // namespace zidaza::engine

#endif  // ZIDAZA_ENGINE_REACHABILITY_H
