/*
 * Writes a layout as one JSON object, piece by piece through a single JsonWriter that every helper
 * receives by reference. The two public functions differ only in the head: start opens the object,
 * the function then writes seed, options, output_name, race_line and image, and finish adds what
 * depends on the placement alone, closes the object and returns the text. Both heads write the
 * same keys in the same order, with null where the source has no value, so a reader finds one
 * shape whatever the source. The order of calls is the order of the document, and each begin needs
 * its matching end.
 */
#include "core/spoiler_json.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/json_writer.h"
#include "core/playthrough_text.h"
#include "core/race_line.h"
#include "core/seed.h"
#include "core/spoiler_rows.h"
#include "engine/check_code.h"
#include "engine/playthrough.h"

namespace zidaza::core {
namespace {

using Placement = std::span<const engine::ItemCode, engine::NUM_LOCATIONS>;

// The key items that a requirement row names, as item codes in key item
// order.
std::vector<std::int64_t> required_codes(const engine::ReqRow& row) {
  // Unused slots of the row hold NO_ITEM and are skipped, so a row that asks for nothing gives an
  // empty list.
  std::vector<std::int64_t> codes;
  for (const engine::ItemCode code : row) {
    if (code != engine::NO_ITEM) {
      codes.push_back(code);
    }
  }
  return codes;
}

// item_mark_text gives an empty text for an unmarked item, which suits a table cell; here the kind
// is spelled out as "none".
std::string_view kind_name(ItemMark mark) {
  return mark == ItemMark::none ? "none" : item_mark_text(mark);
}

// A name as the document gives it beside a number: the name shown
// (the file's, else zidaza's word) and the file's note, null for none.
void write_name(JsonWriter& json, std::string_view key, const std::string& name,
                const std::string& note) {
  json.key(key);
  json.begin_object();
  json.key("name");
  json.string(name);
  json.key("note");
  if (note.empty()) {
    json.null();
  } else {
    json.string(note);
  }
  json.end_object();
}

// The group's name is looked up by the group worked out from the index: location 26 gives group 3,
// since 26 is that group's first index.
void write_location_names(JsonWriter& json, const Names& names, int index, engine::ItemCode code) {
  const int group = location_group(index);
  json.key("names");
  json.begin_object();
  write_name(json, "location", location_name(names, index), location_note(names, index));
  write_name(json, "group", group_name(names, group), group_note(names, group));
  write_name(json, "item", item_name(names, code), item_note(names, code));
  json.end_object();
}

// Writes one object for each location in index order, so an entry's place in the list equals its
// "index". The spheres must come from the same placement, or the "sphere" values would describe
// another layout. The offset is given twice, as a number and as text: 25670 and "0x6446".
void write_locations(JsonWriter& json, Placement placement, const engine::Playthrough& spheres,
                     const Names* names) {
  json.key("locations");
  json.begin_list();
  for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
    json.begin_object();
    json.key("index");
    json.number(static_cast<std::int64_t>(loc));
    json.key("offset");
    json.number(engine::rom_offset[loc]);
    json.key("offset_hex");
    json.string(offset_text(engine::rom_offset[loc]));
    json.key("group");
    json.number(location_group(static_cast<int>(loc)));
    json.key("code");
    json.number(placement[loc]);
    json.key("kind");
    json.string(kind_name(item_mark(placement[loc])));
    json.key("requires");
    json.numbers(required_codes(engine::req[loc]));
    json.key("requires_instead");
    const std::vector<std::int64_t> instead = required_codes(engine::alt_req[loc]);
    // An empty alternative row means that there is no second way in. It becomes null, because an
    // empty list would read as an alternative that requires nothing, which is what an empty
    // "requires" means.
    if (instead.empty()) {
      json.null();
    } else {
      json.numbers(instead);
    }
    json.key("sphere");
    // NEVER_REACHED is a marker and not a sphere number, so it must not get into the document as
    // one.
    if (spheres.sphere[loc] == engine::NEVER_REACHED) {
      json.null();
    } else {
      json.number(spheres.sphere[loc]);
    }
    // Without names the key is left out altogether, not written as null.
    if (names != nullptr) {
      write_location_names(json, *names, static_cast<int>(loc), placement[loc]);
    }
    json.end_object();
  }
  json.end_list();
}

// Takes its figures from playthrough_summary, which works from the placement itself, not from the
// Playthrough that finish hands to write_locations. The structured spheres and the readable
// "lines" come from this one summary, so they describe the same run.
void write_playthrough(JsonWriter& json, Placement placement, const Names* names) {
  const PlaythroughSummary summary = playthrough_summary(placement);
  json.key("playthrough");
  json.begin_object();
  json.key("spheres");
  json.begin_list();
  for (const SphereSummary& sphere : summary.spheres) {
    json.begin_object();
    json.key("sphere");
    json.number(sphere.sphere);
    json.key("locations");
    json.number(sphere.locations);
    json.key("new_key_items");
    json.begin_list();
    for (const KeyItemFind& find : sphere.finds) {
      json.begin_object();
      json.key("code");
      json.number(find.item);
      json.key("at");
      // The writer's number lists are made of 64-bit integers, so the locations are copied into
      // such a vector first.
      json.numbers(std::vector<std::int64_t>(find.locations.begin(), find.locations.end()));
      if (names != nullptr) {
        json.key("name");
        json.string(item_name(*names, find.item));
      }
      json.end_object();
    }
    json.end_list();
    json.end_object();
  }
  json.end_list();
  json.key("complete");
  json.boolean(summary.complete);
  json.key("never_reached");
  json.number(summary.never_reached);
  json.key("missing_key_items");
  json.numbers(std::vector<std::int64_t>(summary.missing_key_items.begin(),
                                         summary.missing_key_items.end()));
  json.key("lines");
  json.begin_list();
  for (const std::string& line : playthrough_lines(summary, names)) {
    json.string(line);
  }
  json.end_list();
  json.end_object();
}

// The layout's part of the document, after where it came from.
std::string finish(JsonWriter& json, Placement placement, const Names* names) {
  // Played through once here, for both the sphere count and each location's sphere.
  const engine::Playthrough spheres = engine::playthrough(placement);
  json.key("check_code");
  json.string(check_code_text(engine::check_code(placement)));
  json.key("num_spheres");
  json.number(spheres.num_spheres);
  write_locations(json, placement, spheres, names);
  write_playthrough(json, placement, names);
  // Closes the object that start opened; the text is a complete document only after this.
  json.end_object();
  return json.text();
}

// Leaves the object open: the caller adds its keys and finish closes it.
void start(JsonWriter& json, std::string_view source) {
  json.begin_object();
  json.key("format");
  json.number(kSpoilerJsonFormat);
  json.key("source");
  json.string(source);
}

}  // namespace

// The placement must be the one that this run's seed and options give, since the document sets
// them side by side and nothing here compares them.
std::string seed_spoiler_json(const RunSettings& run, Placement placement, const Names* names) {
  JsonWriter json;
  start(json, "seed");
  json.key("seed");
  json.begin_object();
  json.key("given");
  // A run without a given seed has no text to show, so "given" is null while "value" still holds
  // the seed used.
  if (run.seed_given == SeedGiven::no) {
    json.null();
  } else {
    json.string(run.seed_text);
  }
  json.key("from");
  json.string(run.seed_source == SeedSource::argument ? "argument" : "fallback");
  json.key("value");
  json.number(run.seed);
  json.key("signed");
  json.number(signed_seed(run.seed));
  json.end_object();
  json.key("options");
  json.begin_object();
  json.key("more_upgrades");
  json.boolean(run.more_upgrades == engine::MoreUpgrades::on);
  json.key("save_seed");
  json.boolean(run.save_seed == SaveSeed::on);
  json.key("pretend");
  json.boolean(run.pretend == Pretend::on);
  json.end_object();
  json.key("output_name");
  json.string(run.output_name);
  json.key("race_line");
  // The check code is computed from the same placement as the "check_code" that finish writes, so
  // the two agree.
  json.string(race_line(run.seed, run.more_upgrades, engine::check_code(placement)));
  json.key("image");
  json.null();
  return finish(json, placement, names);
}

// Only the image's name and its placement are known here, so everything that describes a run is
// null.
std::string image_spoiler_json(std::string_view image_name, Placement placement,
                               const Names* names) {
  JsonWriter json;
  start(json, "image");
  json.key("seed");
  json.null();
  json.key("options");
  json.null();
  json.key("output_name");
  json.null();
  json.key("race_line");
  json.null();
  json.key("image");
  json.string(image_name);
  return finish(json, placement, names);
}

}  // namespace zidaza::core
