// The names file as the page holds it: read by core::read_names from the
// bytes the player picked (or the text the page kept), and reported to the
// script as the labels it shows for every key item, location and group.
#ifndef ZIDAZA_WEB_PAGE_NAMES_H
#define ZIDAZA_WEB_PAGE_NAMES_H

#include <cstdint>
#include <string>
#include <string_view>

#include "core/names.h"
#include "core/result.h"

namespace zidaza::web {

// Returns the names report as a JSON object: "ok" (false when a file was
// refused), "error" (why, else ""), "named" (true while names are held),
// "keyItems" (for each key item in key item order its "code", "label"
// (core::item_label) and "note"), "locations" (for each location in index
// order its "index", "label" and "note"), "groups" (each group's "group",
// "label" and "note"), all from `names` (zidaza's own words for null).
std::string names_report(const core::Names* names, std::string_view error = "");

// Reads a picked names file of `size` bytes, of which `bytes` were read:
// refused by core::check_names_size on `size` before anything else, then
// read as core::read_names reads it.
core::Result<core::Names> read_page_names(std::string_view bytes, std::uint64_t size);

}  // namespace zidaza::web

#endif  // ZIDAZA_WEB_PAGE_NAMES_H
