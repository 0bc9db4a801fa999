/*
 * Turns the engine's reachability tables and a placement into JSON and hint sentences.
 * tracker_report takes no input and writes its object in one pass, calling write_requirement for
 * each location. Hints take two steps: hints settles the wording, with or without names, and
 * write_hints puts the finished texts into JSON.
 */
#include "web/page_tracker.h"

#include <cstddef>

#include "core/playthrough_text.h"
#include "core/spoiler_rows.h"
#include "engine/reachability.h"
#include "web/page_state.h"

namespace zidaza::web {
namespace {

// "location 4" or "locations 4, 13".
// "location 4" or "locations 4, 13"; with names, the locations' labels.
std::string locations_text(const std::vector<int>& locations, const core::Names* names) {
  std::string text;
  // Labels stand without a leading word. An empty list would give a bare "locations ", so hints
  // checks its copies before it calls.
  if (names == nullptr) {
    text = locations.size() == 1 ? "location " : "locations ";
  }
  for (std::size_t i = 0; i < locations.size(); ++i) {
    text += i == 0 ? "" : ", ";
    text +=
        names == nullptr ? std::to_string(locations[i]) : core::location_label(names, locations[i]);
  }
  return text;
}

}  // namespace

std::string tracker_report() {
  core::JsonWriter json(core::JsonSpacing::compact);
  json.begin_object();
  json.key("keyItems");
  json.numbers(std::vector<int>(engine::key_items.begin(), engine::key_items.end()));
  json.key("locations");
  json.begin_list();
  for (int loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
    json.begin_object();
    json.key("index");
    json.number(loc);
    json.key("group");
    json.number(core::location_group(loc));
    json.key("requires");
    write_requirement(json, loc);
    json.end_object();
  }
  json.end_list();
  json.key("noRequirement");
  json.string(core::kNoRequirement);
  json.key("reachable");
  json.begin_list();
  // An array's place in "reachable" is its key set, so a set that reaches nothing must still write
  // an empty array. KeyMask has to hold ALL_KEYS + 1, or this loop would not end.
  for (engine::KeyMask held = 0; held <= engine::ALL_KEYS; ++held) {
    std::vector<int> reached;
    for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
      // Each location's entry has one bit per key set, not per key: held = 5 (binary 101,
      // keyItems[0] and keyItems[2]) tests bit 5.
      if ((engine::reachable_with[loc] >> held & 1U) != 0) {
        reached.push_back(static_cast<int>(loc));
      }
    }
    json.numbers(reached);
  }
  json.end_list();
  json.end_object();
  return json.text();
}

void write_requirement(core::JsonWriter& json, int index) {
  json.begin_list();
  // Each inner array is one alternative, whose codes are needed together.
  for (const std::vector<engine::ItemCode>& codes : core::requirement_codes(index)) {
    json.numbers(std::vector<int>(codes.begin(), codes.end()));
  }
  json.end_list();
}

Hints hints(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
            const core::Names* names) {
  Hints result;
  for (const core::KeyItemFind& find : core::key_item_finds(placement)) {
    const std::string item =
        names == nullptr ? std::to_string(find.item) : core::item_label(names, find.item);
    result.next.push_back("Next key item: " + item + ", at " +
                          locations_text(find.locations, names) + " (sphere " +
                          std::to_string(find.sphere) + ").");
  }
  for (const engine::ItemCode item : engine::key_items) {
    std::vector<int> copies;
    for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
      // Goes on after a match, so duplicates are all listed, in ascending order.
      if (placement[loc] == item) {
        copies.push_back(static_cast<int>(loc));
      }
    }
    const std::string label =
        names == nullptr ? "Key item " + std::to_string(item) : core::item_label(names, item);
    // Without this case the text would end in "lies at locations ." with no number.
    result.where.push_back({item, copies.empty()
                                      ? label + " lies nowhere in this layout."
                                      : label + " lies at " + locations_text(copies, names) + "."});
  }
  return result;
}

void write_hints(core::JsonWriter& json, const Hints& hints) {
  json.begin_object();
  json.key("next");
  json.strings(hints.next);
  // The "next" texts share this one id, while each "where" hint gets an id made from its item
  // code.
  json.key("nextId");
  json.string(kNextHintId);
  json.key("where");
  json.begin_list();
  for (const ItemHint& hint : hints.where) {
    json.begin_object();
    json.key("item");
    json.number(hint.item);
    json.key("id");
    json.string(where_hint_id(hint.item));
    json.key("text");
    json.string(hint.text);
    json.end_object();
  }
  json.end_list();
  json.end_object();
}

}  // namespace zidaza::web
