// Writes the pinned placements as JSON for the tests that are not written in
// C++ (the page's test and the spoiler's), so that the table is written down
// once:
//   {"offsets": [...], "placements": [{"seed": S, "more_upgrades": B,
//    "draws": D, "placement": [...]}, ...], "key_items": [...],
//    "reachable": [[...], ...]}
// where "reachable" gives, for each set m of held key items (bit k for
// key_items[k]), the locations that the literal requirement test passes
// holding exactly those, for the trackers' tests.
//
//   pinned_placements_json OUTPUT
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/location_table.h"
#include "support/literal_rules.h"
#include "support/pinned_placements.h"

namespace {

template <class Numbers>
std::string json_list(const Numbers& numbers) {
  std::string text = "[";
  for (const auto number : numbers) {
    text += (text.size() > 1 ? "," : "") + std::to_string(number);
  }
  return text + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: pinned_placements_json OUTPUT\n", stderr);
    return 2;
  }
  std::string json =
      "{\"offsets\":" + json_list(zidaza::engine::rom_offset) + ",\n\"placements\":[";
  const char* separator = "\n";
  for (const zidaza::testing::PinnedPlacement& pinned : zidaza::testing::kPinnedPlacements) {
    json += separator;
    separator = ",\n";
    json += "{\"seed\":" + std::to_string(pinned.seed) + ",\"more_upgrades\":" +
            (pinned.more_upgrades == zidaza::engine::MoreUpgrades::on ? "true" : "false") +
            ",\"draws\":" + std::to_string(pinned.draws) +
            ",\"placement\":" + json_list(pinned.placement) + "}";
  }
  json += "\n],\n\"key_items\":" + json_list(zidaza::engine::key_items) + ",\n\"reachable\":[";
  for (unsigned held = 0; held < 1U << zidaza::engine::NUM_KEY_ITEMS; ++held) {
    json += (held == 0 ? "" : ",") + json_list(zidaza::testing::literal_reachable(held));
  }
  json += "]}\n";
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << json;
  out.close();
  if (!out) {
    std::fprintf(stderr, "pinned_placements_json: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
