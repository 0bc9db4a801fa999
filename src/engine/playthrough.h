// The order in which a player can collect a placement's items: its spheres.
// Sphere 0 holds the locations that can be reached with nothing collected;
// sphere n + 1 the locations that become reachable once every key item found
// in spheres 0 to n is collected. Any copy of a key item counts, as in play,
// not only the copy that the placement's check followed.
#ifndef ZIDAZA_ENGINE_PLAYTHROUGH_H
#define ZIDAZA_ENGINE_PLAYTHROUGH_H

#include <array>
#include <cstdint>
#include <span>

#include "engine/location_table.h"
#include "engine/reachability.h"

namespace zidaza::engine {

// The most spheres a placement can have: sphere 0, and one more for each key
// item, since a sphere after the first is only reached by holding a key item
// that the spheres before it did not give.
inline constexpr std::int32_t MAX_SPHERES = NUM_KEY_ITEMS + 1;

// The sphere of a location that can never be reached.
inline constexpr std::int8_t NEVER_REACHED = -1;

struct Playthrough {
  // The sphere of each location, 0 to num_spheres - 1, or NEVER_REACHED.
  std::array<std::int8_t, NUM_LOCATIONS> sphere{};
  // How many spheres there are (1 to MAX_SPHERES with the location table,
  // whose locations 1, 2 and 9 need nothing).
  std::int32_t num_spheres = 0;
  // For each sphere, the key items that it is the first to give: some copy
  // stands at one of its locations and none at a location of an earlier
  // sphere. 0 for the spheres from num_spheres on.
  std::array<KeyMask, MAX_SPHERES> new_keys{};
  // Every key item that can be collected; ALL_KEYS when the placement can be
  // completed.
  KeyMask collected = 0;
};

// Returns the key item bit of `code` (bit k for key_items[k]), or 0 when the
// code is no key item.
constexpr KeyMask key_bit(ItemCode code) {
  for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
    if (code == key_items[k]) {
      return 1U << k;
    }
  }
  return 0;
}

// Returns the spheres of `placement`. Cheap: at most MAX_SPHERES passes over
// the locations, no allocation, usable in constant expressions.
constexpr Playthrough playthrough(std::span<const ItemCode, NUM_LOCATIONS> placement) {
  Playthrough result;
  result.sphere.fill(NEVER_REACHED);
  KeyMask held = 0;
  // Whether a location can be reached depends only on the key items held
  // (reachable_with), so a sphere after the first is never empty unless the
  // one before it gave a new key item: with four key items, no sphere can
  // follow sphere 4.
  for (std::int32_t s = 0; s < MAX_SPHERES; ++s) {
    bool reached = false;
    KeyMask found = 0;
    for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
      if (result.sphere[loc] == NEVER_REACHED && (reachable_with[loc] >> held & 1U) != 0) {
        result.sphere[loc] = static_cast<std::int8_t>(s);
        reached = true;
        found |= key_bit(placement[loc]);
      }
    }
    if (!reached) {
      break;
    }
    result.num_spheres = s + 1;
    result.new_keys[static_cast<std::size_t>(s)] = found & ~held;
    held |= found;
  }
  result.collected = held;
  return result;
}

namespace playthrough_detail {

// For each set of key items held (bit k for key_items[k]), the locations
// that can be reached, bit loc for location loc.
inline constexpr std::array<std::uint64_t, ALL_KEYS + 1> reached_with = [] {
  std::array<std::uint64_t, ALL_KEYS + 1> reached{};
  for (KeyMask held = 0; held <= ALL_KEYS; ++held) {
    for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
      reached[held] |= std::uint64_t{(reachable_with[loc] >> held & 1U) != 0} << loc;
    }
  }
  return reached;
}();

// Walks the spheres of `placement` for a small part of playthrough's work:
// the key items held after a sphere are those with a copy among the
// locations reached with the key items held before it, which the
// placement's any_copy_fields answer for every set of key items at once.
// Calls new_keys(s, keys) with the key items that sphere s is the first to
// give, and returns how many spheres there are.
template <class NewKeys>
constexpr std::int32_t walk_spheres(std::span<const ItemCode, NUM_LOCATIONS> placement,
                                    NewKeys&& new_keys) {
  const std::uint64_t fields = any_copy_fields(placement);
  KeyMask held = 0;
  std::uint64_t reached = 0;
  std::int32_t spheres = 0;
  for (; spheres < MAX_SPHERES; ++spheres) {
    // A sphere that reaches no new location ends the count.
    const std::uint64_t now = reached_with[held];
    if (now == reached) {
      break;
    }
    reached = now;
    const KeyMask found = keys_reached(fields, held);
    new_keys(spheres, static_cast<KeyMask>(found & ~held));
    held |= found;
  }
  return spheres;
}

}  // namespace playthrough_detail

// Returns playthrough(placement).num_spheres, for a small part of the work.
constexpr std::int32_t count_spheres(std::span<const ItemCode, NUM_LOCATIONS> placement) {
  return playthrough_detail::walk_spheres(placement, [](std::int32_t, KeyMask) {});
}

// When each key item first becomes available, and how many spheres there
// are: what playthrough(placement) gives in new_keys and num_spheres.
struct KeySpheres {
  // The sphere of key_items[k] in new_keys, or NEVER_REACHED when no sphere
  // gives it.
  std::array<std::int8_t, NUM_KEY_ITEMS> first{};
  std::int32_t num_spheres = 0;
};

// Returns the KeySpheres of `placement`, for a small part of playthrough's
// work.
constexpr KeySpheres key_spheres(std::span<const ItemCode, NUM_LOCATIONS> placement) {
  KeySpheres result;
  result.first.fill(NEVER_REACHED);
  result.num_spheres =
      playthrough_detail::walk_spheres(placement, [&result](std::int32_t s, KeyMask found) {
        for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
          if (found >> k & 1U) {
            result.first[k] = static_cast<std::int8_t>(s);
          }
        }
      });
  return result;
}

}  // namespace zidaza::engine

#endif  // ZIDAZA_ENGINE_PLAYTHROUGH_H
