// A short code that names a whole layout, so that two people can confirm
// they play the same one without showing it.
#ifndef ZIDAZA_ENGINE_CHECK_CODE_H
#define ZIDAZA_ENGINE_CHECK_CODE_H

#include <cstdint>
#include <span>

#include "engine/location_table.h"

namespace zidaza::engine {

// The check code of a layout: the 32-bit FNV-1a hash (offset basis
// 2166136261, prime 16777619) of the 37 placed codes, one byte each, in
// location index order. Nothing but the codes goes in, so the same layout
// gives the same code everywhere.
constexpr std::uint32_t check_code(std::span<const ItemCode, NUM_LOCATIONS> placement) {
  std::uint32_t hash = 2166136261U;
  for (const ItemCode code : placement) {
    hash ^= code;
    hash *= 16777619U;
  }
  return hash;
}

}  // namespace zidaza::engine

#endif  // ZIDAZA_ENGINE_CHECK_CODE_H
