// The line that racers post to say what they play, and its reading back.
#ifndef ZIDAZA_CORE_RACE_LINE_H
#define ZIDAZA_CORE_RACE_LINE_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/placement.h"

namespace zidaza::core {

// "zidaza 42 u, check code 17A4A444": the seed as the seed line shows it,
// " u" with more upgrades, and the layout's check code.
std::string race_line(std::uint32_t seed, engine::MoreUpgrades more_upgrades,
                      std::uint32_t check_code);

// What a race line says: the seed (1 to 4294967295), the option and the
// check code.
struct RaceLine {
  std::uint32_t seed = 0;
  engine::MoreUpgrades more_upgrades = engine::MoreUpgrades::off;
  std::uint32_t check_code = 0;
};

// Reads `text` as race_line writes it, with blanks around it and between
// its words allowed and the check code in either case: the seed in its
// signed form (-2147483648 to 2147483647, not 0), or as the 32 bits
// (2147483648 to 4294967295) that a file may show. None for any other text.
std::optional<RaceLine> read_race_line(std::string_view text);

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_RACE_LINE_H
