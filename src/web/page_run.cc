#include "web/page_run.h"

#include <array>
#include <vector>

#include "core/image.h"
#include "core/ips_patch.h"
#include "core/names.h"
#include "core/playthrough_text.h"
#include "core/race_line.h"
#include "core/run_settings.h"
#include "core/seed.h"
#include "core/spoiler_json.h"
#include "core/spoiler_rows.h"
#include "engine/check_code.h"
#include "engine/location_table.h"
#include "web/page_json.h"
#include "web/page_state.h"
#include "web/page_tracker.h"

namespace zidaza::web {
namespace {

std::string decimal(std::int64_t value) { return std::to_string(value); }

void append_messages(std::string& out, const std::vector<std::string>& messages) {
  out.append("\"messages\":");
  append_string_array(out, messages);
}

std::string refusal(const std::vector<std::string>& messages, const std::string& error) {
  std::string out = "{\"ok\":false,";
  append_messages(out, messages);
  out.append(",\"error\":");
  append_json_string(out, error);
  out.append("}");
  return out;
}

// The spoiler's columns as the page builds its table from them: each one's
// key in the rows, whether its cells are numbers, and its heading.
// The columns that a names file adds after the spoiler's own: each one's
// key and heading.
constexpr std::array<std::array<std::string_view, 2>, 3> kNameColumns = {{
    {"location_name", "Location name"},
    {"group_name", "Group name"},
    {"item_name", "Item name"},
}};

void append_columns(std::string& out, const core::Names* names) {
  out.append("\"columns\":[");
  for (std::size_t c = 0; c < core::NUM_SPOILER_COLUMNS; ++c) {
    const core::SpoilerColumn& column = core::spoiler_columns[c];
    out.append(c > 0 ? ",{\"name\":" : "{\"name\":");
    append_json_string(out, column.name);
    out.append(",\"number\":");
    out.append(column.kind == core::CellKind::number ? "true" : "false");
    out.append(",\"heading\":");
    append_json_string(out, column.heading);
    out.push_back('}');
  }
  for (std::size_t c = 0; names != nullptr && c < kNameColumns.size(); ++c) {
    out.append(",{\"name\":");
    append_json_string(out, kNameColumns[c][0]);
    out.append(",\"number\":false,\"heading\":");
    append_json_string(out, kNameColumns[c][1]);
    out.push_back('}');
  }
  out.append("],\"noNumber\":");
  append_json_string(out, core::kNoNumber);
  out.append(",\"noRequirement\":");
  append_json_string(out, core::kNoRequirement);
}

// The column whose cells the page takes as codes (append_requirement).
constexpr std::string_view kRequiresColumn = "requires";

void append_rows(std::string& out, const engine::Placement& placement, const core::Names* names) {
  out.append("\"rows\":[");
  bool first_row = true;
  int index = 0;
  for (const core::SpoilerCells& cells : core::spoiler_cells(placement)) {
    out.append(first_row ? "{" : ",{");
    first_row = false;
    for (std::size_t c = 0; c < core::NUM_SPOILER_COLUMNS; ++c) {
      const core::SpoilerColumn& column = core::spoiler_columns[c];
      if (c > 0) {
        out.push_back(',');
      }
      append_json_string(out, column.name);
      out.push_back(':');
      // Number cells are plain decimal digits, valid JSON numbers as they are.
      if (column.kind == core::CellKind::number) {
        out.append(cells[c] == core::kNoNumber ? "null" : cells[c]);
      } else if (column.name == kRequiresColumn) {
        append_requirement(out, index);
      } else {
        append_json_string(out, cells[c]);
      }
    }
    if (names != nullptr) {
      const std::array<std::string, 3> named = {
          core::location_name(*names, index), core::group_name(*names, core::location_group(index)),
          core::item_name(*names, placement[static_cast<std::size_t>(index)])};
      for (std::size_t c = 0; c < kNameColumns.size(); ++c) {
        out.push_back(',');
        append_json_string(out, kNameColumns[c][0]);
        out.push_back(':');
        append_json_string(out, named[c]);
      }
    }
    out.push_back('}');
    ++index;
  }
  out.append("]");
}

}  // namespace

bool image_size_accepted(std::int64_t size) {
  return core::is_accepted(core::classify_image_size(size));
}

namespace {

// `output_name` with its ".nes", if it has one, replaced by `extension`.
std::string beside_output(std::string_view output_name, std::string_view extension) {
  std::string name(output_name);
  if (name.ends_with(".nes")) {
    name.resize(name.size() - 4);
  }
  return name.append(extension);
}

}  // namespace

std::string patch_name(std::string_view output_name) { return beside_output(output_name, ".ips"); }

std::string spoiler_name(std::string_view output_name) {
  return beside_output(output_name, ".spoiler.json");
}

std::string seed_note(std::string_view seed_text) {
  if (seed_text.empty()) {
    return "";
  }
  const std::string text(seed_text);
  const core::SeedReading reading = core::read_seed(seed_text);
  if (reading.digits == 0) {
    std::string note = "No digits in \"" + text + "\": a random seed is taken.";
    for (const char* option : {"save_seed", "s", "pretend", "p", "more_upgrades", "u"}) {
      if (text == option) {
        note += " Options are ticked below, not typed here.";
      }
    }
    return note;
  }
  std::string note = "Read as " + decimal(reading.value);
  if (reading.saturated) {
    note += ", the largest seed there is: the number does not fit in 32 bits";
  } else if (reading.negative && reading.value != 0) {
    note += ": a minus sign counts back from 4294967296";
  }
  note += reading.value == 0 ? ", so a random seed is taken." : ".";
  if (reading.rest < seed_text.size()) {
    note += " The rest, \"" + text.substr(reading.rest) +
            "\", is ignored; options are ticked below, not typed here.";
  }
  // A plain number needs no note.
  return note == "Read as " + text + "." ? "" : note;
}

namespace {

// The run of run_page, which also makes the patch and the JSON spoiler of
// `made` when the image is randomized.
std::string randomize_into(std::int64_t size, std::span<unsigned char> image,
                           const PageSettings& settings, PageResult& made) {
  std::vector<unsigned char>& patch = made.patch;
  const std::string expected_size = decimal(core::EXPECTED_IMAGE_SIZE);
  const core::ImageSize kind = core::classify_image_size(size);
  std::vector<std::string> messages;
  const std::string size_refusal =
      core::image_size_refusal(size, "This file", core::FrontEnd::page);
  if (kind == core::ImageSize::too_large) {
    return refusal(messages, size_refusal);
  }
  messages.push_back("Filesize: " + decimal(size) + " bytes.");
  if (kind == core::ImageSize::expected) {
    messages.emplace_back("This is the expected cartridge image.");
  } else {
    messages.push_back("This is not the expected cartridge image of " + expected_size +
                       " bytes; it is randomized all the same, and the result keeps its size.");
  }
  if (core::looks_headerless(size)) {
    const std::string header = decimal(core::INES_HEADER_SIZE);
    messages.push_back("At " + decimal(size) +
                       " bytes, this looks like a cartridge image without its " + header +
                       "-byte header: every item location would then be " + header +
                       " bytes off and the result would not play. Pick the whole image, header "
                       "included.");
  }
  if (kind == core::ImageSize::too_small) {
    return refusal(messages, size_refusal);
  }
  if (image.size() != static_cast<std::size_t>(size)) {
    return refusal(messages, "The file could not be held in memory whole (" + decimal(size) +
                                 " bytes). Nothing written.");
  }

  // The form stands for the arguments "SEED u s": the seed box's text, then
  // the ticked options. A blank in front keeps the box's text a seed even
  // when it spells an option word; reading a seed skips it.
  std::vector<std::string> words;
  if (!settings.seed_text.empty()) {
    words.push_back(" " + std::string(settings.seed_text));
  }
  if (settings.more_upgrades == engine::MoreUpgrades::on) {
    words.emplace_back("u");
  }
  if (settings.save_seed == core::SaveSeed::on) {
    words.emplace_back("s");
  }
  const std::vector<std::string_view> word_views(words.begin(), words.end());
  const core::RunSettings run =
      core::settle_run(word_views, {settings.random_seed, kRandomSeedNote});
  messages.insert(messages.end(), run.notes.begin(), run.notes.end());

  const engine::Placement placement = engine::placement_for_seed(run.seed, run.more_upgrades);
  // The patch is made against the file as it was picked, before the
  // placement is stored into it.
  patch = core::ips_patch(image, placement);
  core::patch_image(image, engine::rom_offset, placement);
  const std::uint32_t check_code = engine::check_code(placement);
  // The seed as given is the box's text, without the blank put in front.
  core::RunSettings given = run;
  if (!given.seed_text.empty()) {
    given.seed_text = std::string(settings.seed_text);
  }
  made.spoiler_json = core::seed_spoiler_json(given, placement, settings.names);

  std::string out = "{\"ok\":true,";
  append_messages(out, messages);
  out.append(",\"error\":\"\",\"seedLine\":");
  append_json_string(out, run.seed_line);
  out.append(",\"outputName\":");
  append_json_string(out, run.output_name);
  out.append(",\"checkCode\":");
  append_json_string(out, core::check_code_text(check_code));
  out.append(",\"seed\":");
  out.append(decimal(core::signed_seed(run.seed)));
  out.append(",\"moreUpgrades\":");
  out.append(run.more_upgrades == engine::MoreUpgrades::on ? "true" : "false");
  out.append(",\"run\":");
  append_json_string(out, run_key(run.seed, run.more_upgrades));
  out.append(",\"shareFragment\":");
  append_json_string(out, share_fragment(run.seed, run.more_upgrades, settings.save_seed));
  out.append(",\"raceLine\":");
  append_json_string(out, core::race_line(run.seed, run.more_upgrades, check_code));
  out.append(",\"patchName\":");
  append_json_string(out, patch_name(run.output_name));
  out.append(",\"spoilerName\":");
  append_json_string(out, spoiler_name(run.output_name));
  out.append(",\"playthroughHeading\":");
  append_json_string(out, core::kPlaythroughHeading);
  out.append(",\"playthrough\":");
  append_string_array(out, core::playthrough_lines(placement, settings.names));
  out.append(",\"hints\":");
  append_hints(out, hints(placement, settings.names));
  out.push_back(',');
  append_columns(out, settings.names);
  out.push_back(',');
  append_rows(out, placement, settings.names);
  out.append("}");
  return out;
}

}  // namespace

PageResult run_page(std::int64_t size, std::span<unsigned char> image,
                    const PageSettings& settings) {
  PageResult result;
  result.report = randomize_into(size, image, settings, result);
  return result;
}

}  // namespace zidaza::web
