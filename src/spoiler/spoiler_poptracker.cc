#include "spoiler/spoiler_poptracker.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include "core/json_writer.h"
#include "core/spoiler_rows.h"
#include "files/platform.h"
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

// PopTracker keeps a player's saved state per package_uid and
// package_version, so the version is the pack's layout's, not zidaza's: it
// changes only when what a save holds changes (the items' codes, the
// locations' names and sections, the layouts' names), and a new zidaza with
// the same layout keeps every save. A pack made with a names file has the
// same layout under the player's names, which its saves hold.
constexpr std::string_view kPackLayoutVersion = "1";
// The PopTracker whose behaviour the pack is made for (its defaults differ
// between versions); the pack was loaded in 0.33 and 0.35.
constexpr std::string_view kTargetPopTracker = "0.35.0";

std::string manifest() {
  core::JsonWriter json;
  json.begin_object();
  for (const auto& [name, value] :
       {std::pair<std::string_view, std::string_view>{"name", "zidaza tracker"},
        {"game_name", "zidaza"},
        {"package_uid", "zidaza_tracker"},
        {"package_version", kPackLayoutVersion},
        {"target_poptracker_version", kTargetPopTracker},
        {"platform", "nes"},
        {"author", "zidaza"}}) {
    json.key(name);
    json.string(value);
  }
  json.key("variants");
  json.begin_object();
  json.key("standard");
  json.begin_object(core::JsonLayout::one_line);
  json.key("display_name");
  json.string("Map");
  json.key("flags");
  json.begin_list();
  json.end_list();
  json.end_object();
  json.end_object();
  json.end_object();
  return json.text();
}

std::string init_lua() {
  return "-- Made by zidaza-spoiler --poptracker from zidaza's location table.\n"
         "Tracker:AddItems(\"items/items.json\")\n"
         "Tracker:AddMaps(\"maps/maps.json\")\n"
         "Tracker:AddLocations(\"locations/locations.json\")\n"
         "Tracker:AddLayouts(\"layouts/tracker.json\")\n";
}

std::string items_json(const core::Names* names) {
  core::JsonWriter json;
  json.begin_list();
  for (const engine::ItemCode item : engine::key_items) {
    json.begin_object(core::JsonLayout::one_line);
    json.key("name");
    json.string(core::item_label(names, item));
    json.key("type");
    json.string("toggle");
    json.key("img");
    json.string("images/" + tracker_code(item) + ".png");
    json.key("codes");
    json.string(tracker_code(item));
    json.end_object();
  }
  json.end_list();
  return json.text();
}

std::string maps_json() {
  core::JsonWriter json;
  json.begin_list();
  json.begin_object(core::JsonLayout::one_line);
  json.key("name");
  json.string(kMapName);
  json.key("location_size");
  json.number(static_cast<std::int64_t>(kLocationSize));
  json.key("location_border_thickness");
  json.number(2);
  json.key("img");
  json.string("images/map.png");
  json.end_object();
  json.end_list();
  return json.text();
}

void write_location(core::JsonWriter& json, int index, const core::Names* names) {
  const auto [x, y] = map_position(index);
  json.begin_object(core::JsonLayout::one_line);
  json.key("name");
  json.string(core::location_label(names, index));
  const std::vector<std::string> rules = access_rules(index);
  if (!rules.empty()) {
    json.key("access_rules");
    json.strings(rules);
  }
  json.key("sections");
  json.begin_list(core::JsonLayout::one_line);
  json.begin_object(core::JsonLayout::one_line);
  json.key("name");
  json.string("Item");
  json.key("item_count");
  json.number(1);
  json.end_object();
  json.end_list();
  json.key("map_locations");
  json.begin_list(core::JsonLayout::one_line);
  json.begin_object(core::JsonLayout::one_line);
  json.key("map");
  json.string(kMapName);
  json.key("x");
  json.number(static_cast<std::int64_t>(x));
  json.key("y");
  json.number(static_cast<std::int64_t>(y));
  json.end_object();
  json.end_list();
  json.end_object();
}

std::string locations_json(const core::Names* names) {
  core::JsonWriter json;
  json.begin_list();
  for (int group = 1; group <= core::NUM_GROUPS; ++group) {
    json.begin_object(core::JsonLayout::one_line);
    json.key("name");
    json.string(core::group_label(names, group));
    json.key("children");
    json.begin_list();
    for (int index = 0; index < engine::NUM_LOCATIONS; ++index) {
      if (core::location_group(index) == group) {
        write_location(json, index, names);
      }
    }
    json.end_list();
    json.end_object();
  }
  json.end_list();
  return json.text();
}

// The key items' group, the same in both layouts.
void write_items_group(core::JsonWriter& json) {
  std::vector<std::string> row;
  for (const engine::ItemCode item : engine::key_items) {
    row.push_back(tracker_code(item));
  }
  json.begin_object(core::JsonLayout::one_line);
  json.key("type");
  json.string("group");
  json.key("header");
  json.string("Key items");
  json.key("content");
  json.begin_object(core::JsonLayout::one_line);
  json.key("type");
  json.string("itemgrid");
  json.key("rows");
  json.begin_list(core::JsonLayout::one_line);
  json.strings(row);
  json.end_list();
  json.end_object();
  json.end_object();
}

std::string layout_json() {
  core::JsonWriter json;
  json.begin_object();
  json.key("tracker_default");
  json.begin_object(core::JsonLayout::one_line);
  json.key("type");
  json.string("array");
  json.key("orientation");
  json.string("vertical");
  json.key("content");
  json.begin_list();
  write_items_group(json);
  json.begin_object(core::JsonLayout::one_line);
  json.key("type");
  json.string("map");
  json.key("maps");
  json.strings(std::vector<std::string>{std::string(kMapName)});
  json.end_object();
  json.end_list();
  json.end_object();
  json.key("tracker_broadcast");
  write_items_group(json);
  json.end_object();
  return json.text();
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

std::vector<PackFile> poptracker_pack(const core::Names* names) {
  std::vector<PackFile> files = {
      {"manifest.json", bytes_of(manifest())},
      {"scripts/init.lua", bytes_of(init_lua())},
      {"items/items.json", bytes_of(items_json(names))},
      {"maps/maps.json", bytes_of(maps_json())},
      {"locations/locations.json", bytes_of(locations_json(names))},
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

namespace {

namespace fs = std::filesystem;

// Where `path` leads once every link on the way is followed, a dangling one
// at its end too (which a write would create the target of), as a path
// without links to compare with the pack's folder (files::final_target
// follows only the links at the end); nothing, with `error` set, when it
// cannot be examined or takes more than files::kMostLinks links.
std::optional<fs::path> where_it_leads(fs::path path, std::error_code& error) {
  for (int links = 0; links <= files::kMostLinks; ++links) {
    // The existing part of the path is followed here; a dangling link ends
    // that part, and is followed by hand below.
    fs::path real = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) {
      return std::nullopt;
    }
    // The part that does not exist is kept as written: "pack/." and
    // "pack/" name the folder pack.
    real = real.lexically_normal();
    if (!real.has_filename() && real != real.root_path()) {
      real = real.parent_path();
    }
    if (!fs::is_symlink(fs::symlink_status(real, error))) {
      error.clear();
      return real;
    }
    const fs::path target = fs::read_symlink(real, error);
    if (error) {
      return std::nullopt;
    }
    path = target.is_absolute() ? target : real.parent_path() / target;
  }
  error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return std::nullopt;
}

bool lies_within(const fs::path& path, const fs::path& base) {
  return std::mismatch(base.begin(), base.end(), path.begin(), path.end()).first == base.end();
}

// The folders of the pack under `dir`, parents before their children.
std::vector<fs::path> pack_folders(const fs::path& dir, std::span<const PackFile> files) {
  std::vector<fs::path> folders;
  for (const PackFile& file : files) {
    const fs::path folder = pack_path(dir, file).parent_path();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  return folders;
}

// Returns why a folder or file of the pack would be written through a link
// that leads out of `dir`, or cannot be examined; succeeds when none would.
core::Status link_out_of(const fs::path& dir, std::span<const PackFile> files) {
  std::error_code error;
  const std::optional<fs::path> base = where_it_leads(dir, error);
  if (!base) {
    return core::failure("cannot examine " + dir.string() + ": " + error.message());
  }
  std::vector<fs::path> paths = pack_folders(dir, files);
  for (const PackFile& file : files) {
    paths.push_back(pack_path(dir, file));
  }
  for (const fs::path& path : paths) {
    const std::optional<fs::path> leads = where_it_leads(path, error);
    if (!leads) {
      return core::failure("cannot examine " + path.string() + ": " + error.message() +
                           "; nothing was written");
    }
    if (!lies_within(*leads, *base)) {
      return core::failure(path.string() + " is a link that leads out of " + dir.string() +
                           " (to " + leads->string() +
                           "), and nothing of the pack is written outside its folder; " +
                           "nothing was written");
    }
  }
  return {};
}

// Makes each missing folder of `folders` and above them, adding to `made`
// each one this run made, outermost first; fails with why not.
core::Status make_folders(const std::vector<fs::path>& folders, std::vector<fs::path>& made) {
  for (const fs::path& folder : folders) {
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path at = folder; !at.empty() && !fs::exists(fs::symlink_status(at, error));
         at = at.parent_path()) {
      missing.push_back(at);
      if (at == at.parent_path()) {
        break;
      }
    }
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
      if (!fs::create_directory(*at, error) && error) {
        return core::failure("cannot make the folder " + at->string() + ": " + error.message());
      }
      made.push_back(*at);
    }
  }
  return {};
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

// Removes the folders `made` that are empty, innermost first, once the
// temporary files are dropped; returns `outcome` (what the failure left of
// the pack), followed by what this run made and could not remove: a
// temporary file, or a folder that is empty yet stays.
std::string clean_up(const std::vector<fs::path>& temporaries, const std::vector<fs::path>& made,
                     std::string outcome) {
  std::vector<std::string> left;
  std::error_code error;
  for (const fs::path& temporary : temporaries) {
    if (fs::exists(fs::symlink_status(temporary, error))) {
      left.push_back(temporary.string());
    }
  }
  for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
    // A folder that holds a file put in place stays, as it should.
    if (fs::is_empty(*folder, error) && !fs::remove(*folder, error)) {
      left.push_back(folder->string());
    }
  }
  if (left.empty()) {
    return outcome;
  }
  return outcome + ", but " + joined(left) + " could not be removed and " +
         (left.size() == 1 ? "is" : "are") + " left";
}

}  // namespace

core::Status write_pack(const std::filesystem::path& dir, std::span<const PackFile> files,
                        std::span<const files::FileId> inputs) {
  if (dir.empty()) {
    return core::failure("the pack's folder name is empty");
  }
  // Refused before anything is made: a file of the pack never replaces a
  // file outside its folder through a link.
  if (core::Status refusal = link_out_of(dir, files); !refusal) {
    return refusal;
  }
  std::vector<fs::path> made;
  if (const core::Status failure = make_folders(pack_folders(dir, files), made); !failure) {
    return core::failure(failure.error() + "; " + clean_up({}, made, "nothing was written"));
  }
  // The pack is one output: every file is settled, then written whole under
  // its temporary name, and only then do they take their names, one after
  // another. Every file goes through the one replacing write, so that a file
  // of another name that shares its bytes (a hard link) keeps them.
  std::vector<std::unique_ptr<files::ReplacingFile>> outs;
  std::vector<fs::path> temporaries;
  // Takes the path by value: it may be the name of a file that it drops.
  const auto fail = [&](fs::path path, const std::string& why) {
    outs.clear();
    return core::failure("cannot write " + path.string() + ": " + why + "; " +
                         clean_up(temporaries, made, "nothing was written"));
  };
  for (const PackFile& file : files) {
    const fs::path path = pack_path(dir, file);
    const std::optional<files::FileStatus> found = files::file_status(path, files::Links::follow);
    if (found && found->kind != files::FileKind::regular &&
        found->kind != files::FileKind::missing) {
      return fail(path, found->kind == files::FileKind::directory
                            ? "it is a folder"
                            : "it is not a regular file (a device, a FIFO or a socket)");
    }
    outs.push_back(std::make_unique<files::ReplacingFile>(path));
    const files::WriteResult result = outs.back()->settle(inputs);
    if (result.failure == files::WriteFailure::input) {
      return fail(path, "it is the input zq.nes, which is never written over");
    }
    if (!result.ok()) {
      return fail(path, std::strerror(result.cause));
    }
    if (outs.back()->temporary().empty()) {
      // Written in place, it would change before the others are complete.
      return fail(path, "no temporary file can be made beside it (" +
                            std::string(std::strerror(errno)) +
                            "), and the pack's files take their names together");
    }
    temporaries.push_back(outs.back()->temporary());
  }
  for (std::size_t i = 0; i < outs.size(); ++i) {
    const files::WriteResult result = outs[i]->write(files[i].bytes);
    if (!result.ok()) {
      return fail(outs[i]->name(), std::strerror(result.cause));
    }
  }
  for (std::size_t i = 0; i < outs.size(); ++i) {
    const files::WriteResult result = outs[i]->put_in_place();
    if (!result.ok()) {
      // The files before it have their new bytes already: the pack is the
      // same for every seed of one zidaza, so only a pack of another
      // zidaza is left mixed, and the message names them.
      std::vector<std::string> placed;
      for (std::size_t j = 0; j < i; ++j) {
        placed.push_back(outs[j]->name().string());
      }
      const fs::path name = outs[i]->name();
      outs.clear();
      const std::string nothing =
          placed.empty() ? "nothing was written"
                         : joined(placed) + (placed.size() == 1 ? " has" : " have") +
                               " the new pack's bytes already, the other files are as they were";
      return core::failure("cannot put " + name.string() +
                           " in place: " + std::strerror(result.cause) + "; " +
                           clean_up(temporaries, made, nothing));
    }
  }
  return {};
}

}  // namespace zidaza::spoiler
