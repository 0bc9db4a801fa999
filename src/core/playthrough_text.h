// The short playthrough of a placement, as every spoiler shows it: sphere by
// sphere, the key items that become available and where they stand.
#ifndef ZIDAZA_CORE_PLAYTHROUGH_TEXT_H
#define ZIDAZA_CORE_PLAYTHROUGH_TEXT_H

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/location_table.h"

namespace zidaza::core {

// The line above the playthrough in every spoiler.
inline constexpr std::string_view kPlaythroughHeading =
    "Playthrough: the key items that each sphere makes available, and where";

// Returns one line per sphere of `placement`, in sphere order:
// "Sphere 2 (16 locations): 1 at 19; 7 at 4, 13", naming in key item order
// each key item that the sphere is the first to give, with every location of
// that sphere that holds a copy of it, or "no new key item". When some key
// item can never be collected, a last line says which and how many locations
// are never reached: "Never reached (16 locations): key items 1, 7 cannot be
// collected".
std::vector<std::string> playthrough_lines(
    std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement);

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_PLAYTHROUGH_TEXT_H
