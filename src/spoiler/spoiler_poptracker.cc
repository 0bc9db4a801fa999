#include "spoiler/spoiler_poptracker.h"

#include <cstddef>
#include <system_error>

#include "core/json_writer.h"
#include "core/spoiler_rows.h"
#include "files/replacing_file.h"
#include "spoiler/spoiler_files.h"
#include "spoiler/spoiler_png.h"

namespace zidaza::spoiler {
namespace {

constexpr std::string_view kMapName = "zidaza";

// The map: one box per group, side by side, its locations in rows of
// kPerRow squares.
constexpr std::size_t kPerRow = 3;
constexpr std::size_t kSpacing = 24;
constexpr std::size_t kGroupWidth = kPerRow * kSpacing + 16;
constexpr std::size_t kTop = 32;
constexpr std::size_t kLocationSize = 16;

constexpr Colour kMapBackground = {32, 34, 36};
constexpr Colour kGroupBox = {58, 62, 66};
constexpr Colour kLabel = {220, 220, 214};

// The icons' colours, in key item order, as the spoiler marks the missile
// apart.
constexpr std::array<Colour, engine::NUM_KEY_ITEMS> kItemColours = {{
    {176, 122, 20},
    {40, 112, 176},
    {46, 140, 70},
    {120, 64, 170},
}};

std::vector<unsigned char> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::size_t locations_before(int group) {
  return static_cast<std::size_t>(core::group_first_location[static_cast<std::size_t>(group - 1)]);
}

std::size_t group_size(int group) {
  const std::size_t end = group == core::NUM_GROUPS
                              ? static_cast<std::size_t>(engine::NUM_LOCATIONS)
                              : locations_before(group + 1);
  return end - locations_before(group);
}

std::size_t map_height() {
  std::size_t rows = 0;
  for (int group = 1; group <= core::NUM_GROUPS; ++group) {
    rows = std::max(rows, (group_size(group) + kPerRow - 1) / kPerRow);
  }
  return kTop + rows * kSpacing + 8;
}

// Where the location `index` stands on the map: the centre of its square.
std::pair<std::size_t, std::size_t> map_position(int index) {
  const int group = core::location_group(index);
  const std::size_t nth = static_cast<std::size_t>(index) - locations_before(group);
  const std::size_t left = static_cast<std::size_t>(group - 1) * kGroupWidth;
  return {left + 8 + (nth % kPerRow) * kSpacing + kSpacing / 2,
          kTop + (nth / kPerRow) * kSpacing + kSpacing / 2};
}

std::vector<unsigned char> map_picture() {
  Picture map(kGroupWidth * core::NUM_GROUPS, map_height(), kMapBackground);
  for (int group = 1; group <= core::NUM_GROUPS; ++group) {
    const std::size_t left = static_cast<std::size_t>(group - 1) * kGroupWidth;
    map.fill(left + 2, 2, kGroupWidth - 4, map_height() - 4, kGroupBox);
    map.write(left + kGroupWidth / 2 - 3, 8, std::to_string(group), 2, kLabel);
  }
  return map.png();
}

std::vector<unsigned char> item_picture(std::size_t k) {
  Picture icon(32, 32, kItemColours[k]);
  // One digit of the 3 x 5 font at scale 4 is 12 x 20 pixels.
  icon.write(10, 6, std::to_string(engine::key_items[k]), 4, {255, 255, 255});
  return icon.png();
}

std::string manifest(std::string_view version) {
  return "{\n"
         "  \"name\": \"zidaza tracker\",\n"
         "  \"game_name\": \"zidaza\",\n"
         "  \"package_uid\": \"zidaza_tracker\",\n"
         "  \"package_version\": " +
         core::json_string(version) +
         ",\n"
         "  \"platform\": \"nes\",\n"
         "  \"author\": \"zidaza\",\n"
         "  \"variants\": {\n"
         "    \"standard\": {\"display_name\": \"Map\", \"flags\": []}\n"
         "  }\n"
         "}\n";
}

std::string init_lua() {
  return "-- Made by zidaza-spoiler --poptracker from zidaza's location table.\n"
         "Tracker:AddItems(\"items/items.json\")\n"
         "Tracker:AddMaps(\"maps/maps.json\")\n"
         "Tracker:AddLocations(\"locations/locations.json\")\n"
         "Tracker:AddLayouts(\"layouts/tracker.json\")\n";
}

std::string items_json() {
  std::string json = "[\n";
  for (std::size_t k = 0; k < engine::NUM_KEY_ITEMS; ++k) {
    const engine::ItemCode item = engine::key_items[k];
    json += std::string(k == 0 ? "" : ",\n") +
            "  {\"name\": " + core::json_string("Key item " + std::to_string(item)) +
            ", \"type\": \"toggle\", \"img\": " +
            core::json_string("images/" + tracker_code(item) + ".png") +
            ", \"codes\": " + core::json_string(tracker_code(item)) + "}";
  }
  return json + "\n]\n";
}

std::string maps_json() {
  return "[\n  {\"name\": " + core::json_string(kMapName) +
         ", \"location_size\": " + std::to_string(kLocationSize) +
         ", \"location_border_thickness\": 2, \"img\": \"images/map.png\"}\n]\n";
}

std::string location_json(int index) {
  const auto [x, y] = map_position(index);
  std::string json = "      {\"name\": " + core::json_string("Location " + std::to_string(index));
  const std::vector<std::string> rules = access_rules(index);
  if (!rules.empty()) {
    json += ", \"access_rules\": [";
    for (std::size_t r = 0; r < rules.size(); ++r) {
      json += r == 0 ? "" : ", ";
      json += core::json_string(rules[r]);
    }
    json += "]";
  }
  json +=
      ", \"sections\": [{\"name\": \"Item\", \"item_count\": 1}], \"map_locations\": "
      "[{\"map\": " +
      core::json_string(kMapName) + ", \"x\": " + std::to_string(x) +
      ", \"y\": " + std::to_string(y) + "}]}";
  return json;
}

std::string locations_json() {
  std::string json = "[\n";
  for (int group = 1; group <= core::NUM_GROUPS; ++group) {
    json += std::string(group == 1 ? "" : ",\n") +
            "  {\"name\": " + core::json_string("Group " + std::to_string(group)) +
            ", \"children\": [\n";
    for (int index = 0; index < engine::NUM_LOCATIONS; ++index) {
      if (core::location_group(index) == group) {
        json += static_cast<std::size_t>(index) == locations_before(group) ? "" : ",\n";
        json += location_json(index);
      }
    }
    json += "\n  ]}";
  }
  return json + "\n]\n";
}

std::string layout_json() {
  std::string row;
  for (std::size_t k = 0; k < engine::NUM_KEY_ITEMS; ++k) {
    row += k == 0 ? "" : ", ";
    row += core::json_string(tracker_code(engine::key_items[k]));
  }
  const std::string items =
      "{\"type\": \"group\", \"header\": \"Key items\", \"content\": "
      "{\"type\": \"itemgrid\", \"rows\": [[" +
      row + "]]}}";
  return "{\n"
         "  \"tracker_default\": {\"type\": \"array\", \"orientation\": \"vertical\", "
         "\"content\": [\n    " +
         items + ",\n    {\"type\": \"map\", \"maps\": [" + core::json_string(kMapName) +
         "]}\n  ]},\n"
         "  \"tracker_broadcast\": " +
         items + "\n}\n";
}

void append_rule(std::vector<std::string>& rules, const engine::ReqRow& row) {
  std::string rule;
  for (const engine::ItemCode slot : row) {
    if (slot != engine::NO_ITEM) {
      if (!rule.empty()) {
        rule += ',';
      }
      rule += tracker_code(slot);
    }
  }
  if (!rule.empty()) {
    rules.push_back(rule);
  }
}

}  // namespace

std::string tracker_code(engine::ItemCode item) {
  std::string code = "k";
  code += std::to_string(item);
  return code;
}

std::vector<std::string> access_rules(int index) {
  const auto i = static_cast<std::size_t>(index);
  std::vector<std::string> rules;
  append_rule(rules, engine::req[i]);
  // A row that asks for nothing is met by anything: so is the location.
  if (rules.empty()) {
    return rules;
  }
  append_rule(rules, engine::alt_req[i]);
  return rules;
}

std::vector<PackFile> poptracker_pack(std::string_view version) {
  std::vector<PackFile> files = {
      {"manifest.json", bytes_of(manifest(version))},
      {"scripts/init.lua", bytes_of(init_lua())},
      {"items/items.json", bytes_of(items_json())},
      {"maps/maps.json", bytes_of(maps_json())},
      {"locations/locations.json", bytes_of(locations_json())},
      {"layouts/tracker.json", bytes_of(layout_json())},
      {"images/map.png", map_picture()},
  };
  for (std::size_t k = 0; k < engine::NUM_KEY_ITEMS; ++k) {
    files.push_back({"images/" + tracker_code(engine::key_items[k]) + ".png", item_picture(k)});
  }
  return files;
}

std::filesystem::path pack_path(const std::filesystem::path& dir, const PackFile& file) {
  return (dir / std::filesystem::path(file.path)).make_preferred();
}

std::string write_pack(const std::filesystem::path& dir, std::span<const PackFile> files) {
  for (const PackFile& file : files) {
    const std::filesystem::path path = pack_path(dir, file);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
      return "cannot make the folder " + path.parent_path().string() + ": " + error.message();
    }
    // Every file goes through the one replacing write, so a pack is never
    // left with a half-written file.
    files::ReplacingFile out(path);
    files::WriteResult result = out.settle({});
    if (result.ok()) {
      result = out.commit(file.bytes);
    }
    if (!result.ok()) {
      return "cannot write " + path.string() + ": " + write_failure_text(result, path.string());
    }
  }
  return "";
}

}  // namespace zidaza::spoiler
