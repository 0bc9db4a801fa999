// The short playthrough of a placement, as every spoiler shows it: sphere by
// sphere, the key items that become available and where they stand.
#ifndef ZIDAZA_CORE_PLAYTHROUGH_TEXT_H
#define ZIDAZA_CORE_PLAYTHROUGH_TEXT_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/names.h"
#include "engine/location_table.h"

namespace zidaza::core {

// The line above the playthrough in every spoiler.
inline constexpr std::string_view kPlaythroughHeading =
    "Playthrough: the key items that each sphere makes available, and where";

// A key item as the playthrough first meets it: the sphere that is the
// first to give it, and every location of that sphere holding a copy.
struct KeyItemFind {
  std::int32_t sphere = 0;
  engine::ItemCode item = 0;
  std::vector<int> locations;
};

// One sphere of the playthrough: how many locations it reaches, and the key
// items it is the first to give, in key item order.
struct SphereSummary {
  std::int32_t sphere = 0;
  int locations = 0;
  std::vector<KeyItemFind> finds;
};

// The playthrough of a placement as every spoiler tells it, the text and
// the JSON alike.
struct PlaythroughSummary {
  // In sphere order.
  std::vector<SphereSummary> spheres;
  // Every key item can be collected.
  bool complete = true;
  // How many locations no sphere reaches.
  int never_reached = 0;
  // The key items that can never be collected, in key item order.
  std::vector<engine::ItemCode> missing_key_items;
};

// Returns the playthrough of `placement`.
PlaythroughSummary playthrough_summary(
    std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement);

// Returns the finds of `placement` in playthrough order: sphere by sphere,
// and within a sphere in key item order. A key item that can never be
// collected has no find.
std::vector<KeyItemFind> key_item_finds(
    std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement);

// Returns one line per sphere of the playthrough, in sphere order:
// "Sphere 2 (16 locations): 1 at 19; 7 at 4, 13", naming in key item order
// each key item that the sphere is the first to give, with every location of
// that sphere that holds a copy of it, or "no new key item". When some key
// item can never be collected, a last line says which and how many locations
// are never reached: "Never reached (16 locations): key items 1, 7 cannot be
// collected". With `names`, each key item and location is its label
// (item_label, location_label): "Widget (7) at By the river (26), Location 13".
std::vector<std::string> playthrough_lines(const PlaythroughSummary& summary,
                                           const Names* names = nullptr);

// The lines of the playthrough of `placement`.
std::vector<std::string> playthrough_lines(
    std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
    const Names* names = nullptr);

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_PLAYTHROUGH_TEXT_H
