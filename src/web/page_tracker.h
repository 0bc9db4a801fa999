// The page's tracker: what a player holding some of the key items can reach,
// and the hints that a run of the page can give one at a time. Every answer
// is the engine's own (reachable_with, the playthrough); the page's script
// only shows them.
#ifndef ZIDAZA_WEB_PAGE_TRACKER_H
#define ZIDAZA_WEB_PAGE_TRACKER_H

#include <span>
#include <string>
#include <vector>

#include "core/json_writer.h"
#include "core/names.h"
#include "engine/location_table.h"

namespace zidaza::web {

// Returns the tracker's table as a JSON object: "keyItems" (the key items'
// codes in key item order), "locations" (one object per location in index
// order with its "index", its "group" and "requires" (write_requirement)),
// "noRequirement" (core::kNoRequirement), and "reachable": for each set of
// held key items m (0 to 15, bit k for keyItems[k]) the indices of the
// locations that can be reached holding exactly those.
std::string tracker_report();

// Writes the requirement of the location `index` as core::requirement_codes
// gives it, a JSON array of arrays of codes: [[0, 7, 9], [0, 1]] for
// "0 7 9 or 0 1", [[]] for "none".
void write_requirement(core::JsonWriter& json, int index);

// One hint on where a key item lies.
struct ItemHint {
  engine::ItemCode item = 0;
  std::string text;
};

// The hints that a run can give.
struct Hints {
  // The key items in playthrough order (core::key_item_finds), each as
  // "Next key item: 7, at location 4 (sphere 2)."
  std::vector<std::string> next;
  // For each key item in key item order, every location that holds a copy:
  // "Key item 9 lies at locations 1, 9."
  std::vector<ItemHint> where;
};

// Returns the hints of `placement`. With `names`, each key item and
// location is its label (core::item_label, core::location_label): "Next key
// item: Widget (7), at By the river (26), Location 13 (sphere 2).", "Widget (7)
// lies at By the river (26).".
Hints hints(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
            const core::Names* names = nullptr);

// Writes `hints` as the JSON object {"next": [texts], "nextId": the id
// that a board keeps for a next key item hint, "where": [{"item": code,
// "id": the id a board keeps for it, "text": text}, ...]}.
void write_hints(core::JsonWriter& json, const Hints& hints);

}  // namespace zidaza::web

#endif  // ZIDAZA_WEB_PAGE_TRACKER_H
