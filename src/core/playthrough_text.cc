#include "core/playthrough_text.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/playthrough.h"

namespace zidaza::core {
namespace {

std::string location_count(int count) {
  return std::to_string(count) + (count == 1 ? " location" : " locations");
}

}  // namespace

std::vector<KeyItemFind> key_item_finds(
    std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement) {
  const engine::Playthrough spheres = engine::playthrough(placement);
  std::vector<KeyItemFind> finds;
  for (std::int32_t s = 0; s < spheres.num_spheres; ++s) {
    const engine::KeyMask new_keys = spheres.new_keys[static_cast<std::size_t>(s)];
    for (std::size_t k = 0; k < engine::NUM_KEY_ITEMS; ++k) {
      if ((new_keys >> k & 1U) == 0) {
        continue;
      }
      KeyItemFind find{s, engine::key_items[k], {}};
      for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
        if (spheres.sphere[loc] == s && placement[loc] == engine::key_items[k]) {
          find.locations.push_back(static_cast<int>(loc));
        }
      }
      finds.push_back(std::move(find));
    }
  }
  return finds;
}

std::vector<std::string> playthrough_lines(
    std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement, const Names* names) {
  const auto item = [names](engine::ItemCode code) {
    return names == nullptr ? std::to_string(code) : item_label(names, code);
  };
  const auto location = [names](int index) {
    return names == nullptr ? std::to_string(index) : location_label(names, index);
  };
  const engine::Playthrough spheres = engine::playthrough(placement);
  const std::vector<KeyItemFind> finds = key_item_finds(placement);
  std::vector<std::string> lines;
  for (std::int32_t s = 0; s < spheres.num_spheres; ++s) {
    int in_sphere = 0;
    for (const std::int8_t sphere : spheres.sphere) {
      in_sphere += sphere == s ? 1 : 0;
    }
    std::string line = "Sphere " + std::to_string(s) + " (" + location_count(in_sphere) + "): ";
    bool first_key = true;
    for (const KeyItemFind& find : finds) {
      if (find.sphere != s) {
        continue;
      }
      line += first_key ? "" : "; ";
      first_key = false;
      line += item(find.item) + " at ";
      for (std::size_t i = 0; i < find.locations.size(); ++i) {
        line += i == 0 ? "" : ", ";
        line += location(find.locations[i]);
      }
    }
    if (first_key) {
      line += "no new key item";
    }
    lines.push_back(line);
  }
  if (spheres.collected != engine::ALL_KEYS) {
    int never = 0;
    for (const std::int8_t sphere : spheres.sphere) {
      never += sphere == engine::NEVER_REACHED ? 1 : 0;
    }
    std::string missing;
    int missing_count = 0;
    for (std::size_t k = 0; k < engine::NUM_KEY_ITEMS; ++k) {
      if ((spheres.collected >> k & 1U) == 0) {
        missing += (missing.empty() ? "" : ", ") + item(engine::key_items[k]);
        ++missing_count;
      }
    }
    lines.push_back("Never reached (" + location_count(never) + "): key item" +
                    (missing_count == 1 ? " " : "s ") + missing + " cannot be collected");
  }
  return lines;
}

}  // namespace zidaza::core
