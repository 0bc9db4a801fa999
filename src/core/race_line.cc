#include "core/race_line.h"

#include "core/seed.h"
#include "core/spoiler_rows.h"

namespace zidaza::core {

std::string race_line(std::uint32_t seed, engine::MoreUpgrades more_upgrades,
                      std::uint32_t check_code) {
  return "zidaza " + std::to_string(signed_seed(seed)) +
         (more_upgrades == engine::MoreUpgrades::on ? " u" : "") + ", check code " +
         check_code_text(check_code);
}

}  // namespace zidaza::core
