#include "web/page_tracker.h"

#include <cstddef>

#include "core/playthrough_text.h"
#include "core/spoiler_rows.h"
#include "engine/reachability.h"
#include "web/page_json.h"
#include "web/page_state.h"

namespace zidaza::web {
namespace {

// "location 4" or "locations 4, 13".
// "location 4" or "locations 4, 13"; with names, the locations' labels.
std::string locations_text(const std::vector<int>& locations, const core::Names* names) {
  std::string text;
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
  std::string out = "{\"keyItems\":[";
  for (std::size_t k = 0; k < engine::NUM_KEY_ITEMS; ++k) {
    out += k == 0 ? "" : ",";
    out += std::to_string(engine::key_items[k]);
  }
  out.append("],\"locations\":[");
  for (int loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
    out += loc == 0 ? "{\"index\":" : ",{\"index\":";
    out += std::to_string(loc) + ",\"group\":" + std::to_string(core::location_group(loc)) +
           ",\"requires\":";
    append_requirement(out, loc);
    out.push_back('}');
  }
  out.append("],\"noRequirement\":");
  append_json_string(out, core::kNoRequirement);
  out.append(",\"reachable\":[");
  for (engine::KeyMask held = 0; held <= engine::ALL_KEYS; ++held) {
    std::vector<int> reached;
    for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
      if ((engine::reachable_with[loc] >> held & 1U) != 0) {
        reached.push_back(static_cast<int>(loc));
      }
    }
    if (held > 0) {
      out.push_back(',');
    }
    append_number_array(out, reached);
  }
  out.append("]}");
  return out;
}

void append_requirement(std::string& out, int index) {
  out.push_back('[');
  bool first = true;
  for (const std::vector<engine::ItemCode>& codes : core::requirement_codes(index)) {
    out += first ? "" : ",";
    first = false;
    append_number_array(out, std::vector<int>(codes.begin(), codes.end()));
  }
  out.push_back(']');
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
      if (placement[loc] == item) {
        copies.push_back(static_cast<int>(loc));
      }
    }
    const std::string label =
        names == nullptr ? "Key item " + std::to_string(item) : core::item_label(names, item);
    result.where.push_back({item, copies.empty()
                                      ? label + " lies nowhere in this layout."
                                      : label + " lies at " + locations_text(copies, names) + "."});
  }
  return result;
}

void append_hints(std::string& out, const Hints& hints) {
  out.append("{\"next\":");
  append_string_array(out, hints.next);
  out.append(",\"nextId\":");
  append_json_string(out, kNextHintId);
  out.append(",\"where\":[");
  for (std::size_t i = 0; i < hints.where.size(); ++i) {
    out += i == 0 ? "{\"item\":" : ",{\"item\":";
    out += std::to_string(hints.where[i].item) + ",\"id\":";
    append_json_string(out, where_hint_id(hints.where[i].item));
    out.append(",\"text\":");
    append_json_string(out, hints.where[i].text);
    out.push_back('}');
  }
  out.append("]}");
}

}  // namespace zidaza::web
