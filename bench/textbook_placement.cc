#include "bench/textbook_placement.h"

#include <array>
#include <cstdlib>

#include "support/literal_rules.h"

namespace zidaza::bench {
namespace {

using engine::ItemCode;
using engine::key_items;
using engine::NUM_KEY_ITEMS;
using engine::NUM_LOCATIONS;

std::int32_t rand_below(std::int32_t n) { return std::rand() % n; }

void textbook_shuffle_pass(std::span<ItemCode, NUM_LOCATIONS> placement) {
  for (std::int32_t i = 0; i < NUM_LOCATIONS; ++i) {
    const std::int32_t r = rand_below(NUM_LOCATIONS);
    engine::swap_uc(placement[static_cast<std::size_t>(i)], placement[static_cast<std::size_t>(r)]);
  }
}

}  // namespace

std::int32_t textbook_randomize_placement(std::span<ItemCode, NUM_LOCATIONS> placement,
                                          engine::MoreUpgrades more_upgrades, unsigned seed) {
  std::srand(seed);
  if (more_upgrades == engine::MoreUpgrades::on) {
    std::int32_t replacements_left = engine::MISSILE_REPLACEMENTS;
    for (ItemCode& entry : placement) {
      if (entry == engine::ITEM_MISSILE) {
        entry = engine::upgrade_pool[static_cast<std::size_t>(rand_below(engine::NUM_UPGRADES))];
        --replacements_left;
      }
      if (replacements_left <= 0) {
        break;
      }
    }
  }
  for (int pass = 0; pass < engine::SHUFFLE_PASSES; ++pass) {
    textbook_shuffle_pass(placement);
  }
  for (std::int32_t attempts = 1;; ++attempts) {
    textbook_shuffle_pass(placement);
    engine::KeyLocations key_loc = {-1, -1, -1, -1};
    for (std::int32_t i = 0; i < NUM_LOCATIONS; ++i) {
      for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
        const std::int32_t r = rand_below(NUM_LOCATIONS);
        if (placement[static_cast<std::size_t>(r)] == key_items[k]) {
          key_loc[k] = r;
        }
        if (placement[static_cast<std::size_t>(i)] == key_items[k] && key_loc[k] == -1) {
          key_loc[k] = i;
        }
      }
    }
    if (testing::literal_check(key_loc).accepted == 1) {
      return attempts;
    }
  }
}

}  // namespace zidaza::bench
