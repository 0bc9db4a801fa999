// The line that racers post to say what they play.
#ifndef ZIDAZA_CORE_RACE_LINE_H
#define ZIDAZA_CORE_RACE_LINE_H

#include <cstdint>
#include <string>

#include "engine/placement.h"

namespace zidaza::core {

// "zidaza 42 u, check code 17A4A444": the seed as the seed line shows it,
// " u" with more upgrades, and the layout's check code.
std::string race_line(std::uint32_t seed, engine::MoreUpgrades more_upgrades,
                      std::uint32_t check_code);

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_RACE_LINE_H
