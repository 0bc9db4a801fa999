// The spoiler as a JSON document for tools, version 1: where the layout
// came from, its check code, each location's cells and the playthrough.
// The fields are described in the zidaza-spoiler manual page; a new field
// may join a version, a change of meaning makes a new version.
#ifndef ZIDAZA_CORE_SPOILER_JSON_H
#define ZIDAZA_CORE_SPOILER_JSON_H

#include <span>
#include <string>
#include <string_view>

#include "core/names.h"
#include "core/run_settings.h"
#include "engine/location_table.h"

namespace zidaza::core {

// The version in the document's "format".
inline constexpr int kSpoilerJsonFormat = 1;

// The document of the layout `placement` that the run `run` makes. With
// `names`, each location also has "names" (its location's, group's and
// item's "name" and "note"), each new key item of the playthrough its
// "name", and the playthrough's lines are written with the names.
std::string seed_spoiler_json(const RunSettings& run,
                              std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
                              const Names* names = nullptr);

// The document of the layout `placement` stored in the image named
// `image_name`, with `names` as seed_spoiler_json has them.
std::string image_spoiler_json(std::string_view image_name,
                               std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
                               const Names* names = nullptr);

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_SPOILER_JSON_H
