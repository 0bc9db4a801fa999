/*
 * Retells the engine's playthrough of a placement as a summary by sphere, and that summary as
 * lines of text. playthrough_summary does the only computing; key_item_finds flattens its result
 * and playthrough_lines words it, so lists and text agree for the same placement. Names are
 * optional and change only the wording.
 */
#include "core/playthrough_text.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "engine/playthrough.h"

namespace zidaza::core {
namespace {

// Only 1 takes the singular: "0 locations", "1 location".
std::string location_count(int count) {
  return std::to_string(count) + (count == 1 ? " location" : " locations");
}

}  // namespace

PlaythroughSummary playthrough_summary(
    std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement) {
  const engine::Playthrough spheres = engine::playthrough(placement);
  PlaythroughSummary summary;
  for (std::int32_t s = 0; s < spheres.num_spheres; ++s) {
    SphereSummary sphere{s, 0, {}};
    // The engine keeps one sphere number for each location, so the size of a sphere is found by
    // counting the locations that carry its number.
    for (const std::int8_t reached : spheres.sphere) {
      sphere.locations += reached == s ? 1 : 0;
    }
    const engine::KeyMask new_keys = spheres.new_keys[static_cast<std::size_t>(s)];
    for (std::size_t k = 0; k < engine::NUM_KEY_ITEMS; ++k) {
      // Bit k of the mask stands for key_items[k]; the shift is done before the &.
      if ((new_keys >> k & 1U) == 0) {
        continue;
      }
      // One find for each new key item, with every location of this sphere that holds it: two
      // copies in the sphere make one find with two locations. A copy in another sphere is not
      // listed in it.
      KeyItemFind find{s, engine::key_items[k], {}};
      for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
        if (spheres.sphere[loc] == s && placement[loc] == engine::key_items[k]) {
          find.locations.push_back(static_cast<int>(loc));
        }
      }
      sphere.finds.push_back(std::move(find));
    }
    summary.spheres.push_back(std::move(sphere));
  }
  summary.complete = spheres.collected == engine::ALL_KEYS;
  for (const std::int8_t reached : spheres.sphere) {
    summary.never_reached += reached == engine::NEVER_REACHED ? 1 : 0;
  }
  // The same bit order as above, so the missing items come out in the order of key_items.
  for (std::size_t k = 0; k < engine::NUM_KEY_ITEMS; ++k) {
    if ((spheres.collected >> k & 1U) == 0) {
      summary.missing_key_items.push_back(engine::key_items[k]);
    }
  }
  return summary;
}

std::vector<KeyItemFind> key_item_finds(
    std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement) {
  std::vector<KeyItemFind> finds;
  // The temporary summary lives until the loop ends, so its finds can be moved out and not copied.
  // They stay in order of sphere, then of key item.
  for (SphereSummary& sphere : playthrough_summary(placement).spheres) {
    std::move(sphere.finds.begin(), sphere.finds.end(), std::back_inserter(finds));
  }
  return finds;
}

std::vector<std::string> playthrough_lines(const PlaythroughSummary& summary, const Names* names) {
  // The null test is made here because item_label without names would give the word, such as "Key
  // item 7", where these lines show the bare number.
  const auto item = [names](engine::ItemCode code) {
    return names == nullptr ? std::to_string(code) : item_label(names, code);
  };
  const auto location = [names](int index) {
    return names == nullptr ? std::to_string(index) : location_label(names, index);
  };
  std::vector<std::string> lines;
  for (const SphereSummary& sphere : summary.spheres) {
    std::string line =
        "Sphere " + std::to_string(sphere.sphere) + " (" + location_count(sphere.locations) + "): ";
    // Finds are parted by semicolons and the locations of one find by commas, as in "7 at 4, 9; 12
    // at 6".
    for (std::size_t f = 0; f < sphere.finds.size(); ++f) {
      const KeyItemFind& find = sphere.finds[f];
      line += f == 0 ? "" : "; ";
      line += item(find.item) + " at ";
      for (std::size_t i = 0; i < find.locations.size(); ++i) {
        line += i == 0 ? "" : ", ";
        line += location(find.locations[i]);
      }
    }
    if (sphere.finds.empty()) {
      line += "no new key item";
    }
    lines.push_back(line);
  }
  // Added only when a key item is missing; locations that stay out of reach while all keys are
  // collected get no line.
  if (!summary.complete) {
    std::string missing;
    for (const engine::ItemCode code : summary.missing_key_items) {
      missing += (missing.empty() ? "" : ", ") + item(code);
    }
    lines.push_back("Never reached (" + location_count(summary.never_reached) + "): key item" +
                    (summary.missing_key_items.size() == 1 ? " " : "s ") + missing +
                    " cannot be collected");
  }
  return lines;
}

std::vector<std::string> playthrough_lines(
    std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement, const Names* names) {
  return playthrough_lines(playthrough_summary(placement), names);
}

}  // namespace zidaza::core
