// The spoiler as a JSON document for tools, version 1: where the layout
// came from, its check code, each location's cells and the playthrough.
// The fields are described in the zidaza-spoiler manual page; a new field
// may join a version, a change of meaning makes a new version.
#ifndef ZIDAZA_CORE_SPOILER_JSON_H
#define ZIDAZA_CORE_SPOILER_JSON_H

#include <span>
#include <string>
#include <string_view>

#include "core/run_settings.h"
#include "engine/location_table.h"

namespace zidaza::core {

// The version in the document's "format".
inline constexpr int kSpoilerJsonFormat = 1;

// The document of the layout `placement` that the run `run` makes.
std::string seed_spoiler_json(const RunSettings& run,
                              std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement);

// The document of the layout `placement` stored in the image named
// `image_name`.
std::string image_spoiler_json(std::string_view image_name,
                               std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement);

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_SPOILER_JSON_H
