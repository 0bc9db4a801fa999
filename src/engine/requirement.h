// The two questions the reachability check asks about a key item: is it
// collected already, and can its chosen location be reached yet.
#ifndef ZIDAZA_ENGINE_REQUIREMENT_H
#define ZIDAZA_ENGINE_REQUIREMENT_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/location_table.h"

namespace zidaza::engine {

namespace requirement_detail {

// Cuts a caller's length to what the span really holds, so that a wrong
// length can never read past it.
constexpr std::size_t usable(std::int32_t length, std::size_t size) {
  if (length <= 0) {
    return 0;
  }
  return std::min(static_cast<std::size_t>(length), size);
}

// A slot is met at the first collected entry that equals it, or at the first
// collected entry at all when it asks for nothing.
constexpr std::size_t count_met_slots(std::span<const ItemCode> collected,
                                      std::size_t collected_length, std::span<const ItemCode> row,
                                      std::size_t row_length) {
  std::size_t met = 0;
  for (std::size_t i = 0; i < row_length; ++i) {
    for (std::size_t j = 0; j < collected_length; ++j) {
      if (row[i] == collected[j] || row[i] == NO_ITEM) {
        ++met;
        break;
      }
    }
  }
  return met;
}

}  // namespace requirement_detail

// Returns 1 when one of the first `length` entries of `list` equals `item`,
// otherwise 0. A length of 0 or less yields 0; a length beyond the list is
// cut to the list. NO_ITEM gets no special treatment.
constexpr std::int32_t item_collected(const ItemCode& item, std::span<const ItemCode> list,
                                      std::int32_t length) {
  const std::size_t n = requirement_detail::usable(length, list.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (list[i] == item) {
      return 1;
    }
  }
  return 0;
}

// Returns 1 when the requirement row, or else an alternative row that asks for
// something, is met by the first `collected_length` entries of `collected`,
// looking at the first `row_length` slots of each row; otherwise 0. A slot of
// NO_ITEM is met as soon as one collected entry is looked at. A collected
// length beyond the list is cut to it; a row shorter than `row_length` is
// never met.
constexpr std::int32_t item_col(std::span<const ItemCode> collected,
                                std::span<const ItemCode> req_row,
                                std::span<const ItemCode> alt_row, std::int32_t collected_length,
                                std::int32_t row_length) {
  using requirement_detail::count_met_slots;
  using requirement_detail::usable;
  const std::size_t n_collected = usable(collected_length, collected.size());
  const std::size_t wanted = row_length <= 0 ? 0 : static_cast<std::size_t>(row_length);
  if (count_met_slots(collected, n_collected, req_row, usable(row_length, req_row.size())) ==
      wanted) {
    return 1;
  }
  // An alternative row of nothing but NO_ITEM states no alternative at all.
  const std::size_t n_alt = usable(row_length, alt_row.size());
  const auto alt_slots = alt_row.first(n_alt);
  if (std::all_of(alt_slots.begin(), alt_slots.end(),
                  [](ItemCode slot) { return slot == NO_ITEM; })) {
    return 0;
  }
  return count_met_slots(collected, n_collected, alt_row, n_alt) == wanted ? 1 : 0;
}

}  // namespace zidaza::engine

#endif  // ZIDAZA_ENGINE_REQUIREMENT_H
