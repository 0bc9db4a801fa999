// A tracker pack for PopTracker, made from the location table: the four key
// items as toggles, the 37 locations in their groups, each with the access
// rules of its requirement rows, on a plain map, and a simple layout. The
// pack is the same for every seed.
#ifndef ZIDAZA_SPOILER_SPOILER_POPTRACKER_H
#define ZIDAZA_SPOILER_SPOILER_POPTRACKER_H

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/names.h"
#include "core/result.h"
#include "engine/location_table.h"
#include "files/platform.h"

namespace zidaza::spoiler {

// One file of the pack: its path inside the pack, "/" between folders, and
// its bytes.
struct PackFile {
  std::string path;
  std::vector<unsigned char> bytes;
};

// Returns the tracker code of a key item: "k" and its code, "k7".
std::string tracker_code(engine::ItemCode item);

// Returns the access rules of the location `index` (0 to 36): one rule per
// requirement row that asks for something, the tracker codes of its key
// items joined by ","; none when the location requires nothing. PopTracker
// reads the rules as "any rule, with every code in it held".
std::vector<std::string> access_rules(int index);

// Returns the files of the pack: manifest.json (its package_version the
// version of the pack's layout, which PopTracker keeps saves by),
// scripts/init.lua, items/items.json, maps/maps.json,
// locations/locations.json, layouts/tracker.json and the pictures under
// images/. With `names`, the key items, locations and groups take their
// labels (core::item_label and the others: the name with the number).
std::vector<PackFile> poptracker_pack(const core::Names* names = nullptr);

// Returns where `file` goes in the pack folder `dir`, with the system's own
// separators.
std::filesystem::path pack_path(const std::filesystem::path& dir, const PackFile& file);

// Writes `files` into the folder `dir`, making it and its subfolders when
// missing, as one output: nothing is written when a folder or file of the
// pack would be written through a link that leads out of `dir`, or leads to
// one of `inputs`; every file is written whole under a temporary name, and
// only then do they all take their names. Fails with why not, as a clause
// that says what is left: on a failure before the names are taken, what
// this run made is removed (its temporary files and the folders it made),
// and on a refused rename the files that already took their names are
// named.
core::Status write_pack(const std::filesystem::path& dir, std::span<const PackFile> files,
                        std::span<const files::FileId> inputs);

}  // namespace zidaza::spoiler

#endif  // ZIDAZA_SPOILER_SPOILER_POPTRACKER_H
