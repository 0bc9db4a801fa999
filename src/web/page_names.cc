/*
 * Writes the labels and notes of all key items, locations and groups as one JSON report, and reads
 * a picked names file into the names it is made from. Both work without names or after a refusal:
 * the report then still lists each entry, with the labels that the core functions give for null.
 */
#include "web/page_names.h"

#include <cstddef>

#include "core/json_writer.h"
#include "core/spoiler_rows.h"

namespace zidaza::web {
namespace {

void write_entry(core::JsonWriter& json, std::string_view key, int number, const std::string& label,
                 const std::string& note) {
  json.begin_object();
  json.key(key);
  json.number(number);
  json.key("label");
  json.string(label);
  json.key("note");
  json.string(note);
  json.end_object();
}

}  // namespace

std::string names_report(const core::Names* names, std::string_view error) {
  // Stands in for the note when there are no names, since the note functions take a reference and
  // a null pointer must not be followed.
  static const std::string none;
  core::JsonWriter json(core::JsonSpacing::compact);
  json.begin_object();
  json.key("ok");
  // Independent of "named": a refused file gives "ok" false while the names held before may still
  // be reported.
  json.boolean(error.empty());
  json.key("error");
  json.string(error);
  json.key("named");
  json.boolean(names != nullptr);
  json.key("keyItems");
  json.begin_list();
  for (const engine::ItemCode code : engine::key_items) {
    write_entry(json, "code", code, core::item_label(names, code),
                names == nullptr ? none : core::item_note(*names, code));
  }
  json.end_list();
  json.key("locations");
  json.begin_list();
  for (int index = 0; index < engine::NUM_LOCATIONS; ++index) {
    write_entry(json, "index", index, core::location_label(names, index),
                names == nullptr ? none : core::location_note(*names, index));
  }
  json.end_list();
  json.key("groups");
  json.begin_list();
  // Groups count from 1 up to and including NUM_GROUPS, while locations count from 0.
  for (int group = 1; group <= core::NUM_GROUPS; ++group) {
    write_entry(json, "group", group, core::group_label(names, group),
                names == nullptr ? none : core::group_note(*names, group));
  }
  json.end_list();
  json.end_object();
  return json.text();
}

core::Result<core::Names> read_page_names(std::string_view bytes, std::uint64_t size) {
  // `size` is the size of the whole file, so one that is too large is refused before any parsing,
  // even if `bytes` holds just a part of it.
  if (const core::Status accepted = core::check_names_size(size); !accepted) {
    return core::failure(accepted.error());
  }
  return core::read_names(bytes);
}

}  // namespace zidaza::web
