#include "web/page_run.h"

#include <array>
#include <charconv>
#include <system_error>
#include <vector>

#include "core/image.h"
#include "core/ips_patch.h"
#include "core/json_writer.h"
#include "core/names.h"
#include "core/playthrough_text.h"
#include "core/race_line.h"
#include "core/run_settings.h"
#include "core/seed.h"
#include "core/spoiler_json.h"
#include "core/spoiler_rows.h"
#include "engine/check_code.h"
#include "engine/location_table.h"
#include "web/page_state.h"
#include "web/page_tracker.h"

namespace zidaza::web {
namespace {

std::string decimal(std::int64_t value) { return std::to_string(value); }

void write_messages(core::JsonWriter& json, const std::vector<std::string>& messages) {
  json.key("messages");
  json.strings(messages);
}

std::string refusal(const std::vector<std::string>& messages, const std::string& error) {
  core::JsonWriter json(core::JsonSpacing::compact);
  json.begin_object();
  json.key("ok");
  json.boolean(false);
  write_messages(json, messages);
  json.key("error");
  json.string(error);
  json.end_object();
  return json.text();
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

void write_columns(core::JsonWriter& json, const core::Names* names) {
  json.key("columns");
  json.begin_list();
  for (const core::SpoilerColumn& column : core::spoiler_columns) {
    json.begin_object();
    json.key("name");
    json.string(column.name);
    json.key("number");
    json.boolean(column.kind == core::CellKind::number);
    json.key("heading");
    json.string(column.heading);
    json.end_object();
  }
  for (std::size_t c = 0; names != nullptr && c < kNameColumns.size(); ++c) {
    json.begin_object();
    json.key("name");
    json.string(kNameColumns[c][0]);
    json.key("number");
    json.boolean(false);
    json.key("heading");
    json.string(kNameColumns[c][1]);
    json.end_object();
  }
  json.end_list();
  json.key("noNumber");
  json.string(core::kNoNumber);
  json.key("noRequirement");
  json.string(core::kNoRequirement);
}

// The column whose cells the page takes as codes (write_requirement).
constexpr std::string_view kRequiresColumn = "requires";

// A number cell: plain decimal digits, or core::kNoNumber.
void write_number_cell(core::JsonWriter& json, std::string_view cell) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
  if (cell == core::kNoNumber || error != std::errc{} || end != cell.data() + cell.size()) {
    json.null();
  } else {
    json.number(value);
  }
}

void write_rows(core::JsonWriter& json, const engine::Placement& placement,
                const core::Names* names) {
  json.key("rows");
  json.begin_list();
  int index = 0;
  for (const core::SpoilerCells& cells : core::spoiler_cells(placement)) {
    json.begin_object();
    for (std::size_t c = 0; c < core::NUM_SPOILER_COLUMNS; ++c) {
      const core::SpoilerColumn& column = core::spoiler_columns[c];
      json.key(column.name);
      if (column.kind == core::CellKind::number) {
        write_number_cell(json, cells[c]);
      } else if (column.name == kRequiresColumn) {
        write_requirement(json, index);
      } else {
        json.string(cells[c]);
      }
    }
    if (names != nullptr) {
      const std::array<std::string, 3> named = {
          core::location_name(*names, index), core::group_name(*names, core::location_group(index)),
          core::item_name(*names, placement[static_cast<std::size_t>(index)])};
      for (std::size_t c = 0; c < kNameColumns.size(); ++c) {
        json.key(kNameColumns[c][0]);
        json.string(named[c]);
      }
    }
    json.end_object();
    ++index;
  }
  json.end_list();
}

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
  // The seed is shown as the seed line shows it, so that a seed the page
  // filled in, or one that the console printed, needs no note.
  const std::string shown = decimal(core::signed_seed(reading.value));
  std::string note = "Read as " + shown;
  if (reading.saturated) {
    note += ", as the console reads a number too large for 32 bits";
  } else if (reading.negative && reading.value != 0 && core::signed_seed(reading.value) > 0) {
    note += ": a minus sign counts back from 4294967296";
  } else if (!reading.negative && core::signed_seed(reading.value) < 0) {
    note += ", the same seed: the console shows seeds from 2147483648 on as negative";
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

// What the picked file's size says: the messages of the run about it, and
// why the file is refused ("" when it is randomized). `held` is how many of
// its bytes the page could hold.
struct SizeCheck {
  std::vector<std::string> messages;
  std::string refusal;
};

SizeCheck check_size(std::int64_t size, std::size_t held) {
  SizeCheck check;
  const core::ImageSize kind = core::classify_image_size(size);
  const core::Status accepted = core::check_image_size(size, "This file", core::Phrasing::sentence);
  if (kind == core::ImageSize::too_large) {
    check.refusal = accepted.error();
    return check;
  }
  std::vector<std::string>& messages = check.messages;
  messages.push_back("Filesize: " + decimal(size) + " bytes.");
  if (kind == core::ImageSize::expected) {
    messages.emplace_back("This is the expected cartridge image.");
  } else {
    messages.push_back("This is not the expected cartridge image of " +
                       decimal(core::EXPECTED_IMAGE_SIZE) +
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
    check.refusal = accepted.error();
  } else if (held != static_cast<std::size_t>(size)) {
    check.refusal = "The file could not be held in memory whole (" + decimal(size) +
                    " bytes). Nothing written.";
  }
  return check;
}

// The run that the form's settings stand for, as the console would settle it.
core::RunSettings settle_page_run(const PageSettings& settings) {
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
  return core::settle_run(word_views, {settings.random_seed, kRandomSeedNote});
}

// The report of a randomized run: `messages` and what the page shows of
// `run`, which placed `placement`.
std::string run_report(const std::vector<std::string>& messages, const PageSettings& settings,
                       const core::RunSettings& run, const engine::Placement& placement) {
  const std::uint32_t check_code = engine::check_code(placement);

  core::JsonWriter json(core::JsonSpacing::compact);
  json.begin_object();
  json.key("ok");
  json.boolean(true);
  write_messages(json, messages);
  json.key("error");
  json.string("");
  json.key("seedLine");
  json.string(run.seed_line);
  json.key("outputName");
  json.string(run.output_name);
  json.key("checkCode");
  json.string(core::check_code_text(check_code));
  json.key("seed");
  json.number(core::signed_seed(run.seed));
  json.key("moreUpgrades");
  json.boolean(run.more_upgrades == engine::MoreUpgrades::on);
  json.key("run");
  json.string(run_key(run.seed, run.more_upgrades));
  json.key("shareFragment");
  json.string(share_fragment(run.seed, run.more_upgrades, settings.save_seed));
  json.key("raceLine");
  json.string(core::race_line(run.seed, run.more_upgrades, check_code));
  json.key("patchName");
  json.string(patch_name(run.output_name));
  json.key("spoilerName");
  json.string(spoiler_name(run.output_name));
  json.key("playthroughHeading");
  json.string(core::kPlaythroughHeading);
  json.key("playthrough");
  json.strings(core::playthrough_lines(placement, settings.names));
  json.key("hints");
  write_hints(json, hints(placement, settings.names));
  write_columns(json, settings.names);
  write_rows(json, placement, settings.names);
  json.end_object();
  return json.text();
}

}  // namespace

PageResult run_page(std::int64_t size, std::span<unsigned char> image,
                    const PageSettings& settings) {
  PageResult result;
  SizeCheck checked = check_size(size, image.size());
  std::vector<std::string>& messages = checked.messages;
  if (!checked.refusal.empty()) {
    result.report = refusal(messages, checked.refusal);
    return result;
  }
  const core::RunSettings run = settle_page_run(settings);
  // The seed box's announcement shows the seed as the seed line does.
  for (const std::string& run_note : run.notes) {
    messages.push_back(run_note.starts_with(core::kUserSeedNote)
                           ? std::string(core::kUserSeedNote) +
                                 decimal(core::signed_seed(core::parse_seed(settings.seed_text)))
                           : run_note);
  }

  const engine::Placement placement = engine::placement_for_seed(run.seed, run.more_upgrades);
  // The patch is made against the file as it was picked, before the
  // placement is stored into it.
  result.patch = core::ips_patch(image, placement);
  core::patch_image(image, engine::rom_offset, placement);
  // The seed as given is the box's text, without the blank put in front.
  core::RunSettings given = run;
  if (!given.seed_text.empty()) {
    given.seed_text = std::string(settings.seed_text);
  }
  result.spoiler_json = core::seed_spoiler_json(given, placement, settings.names);
  result.report = run_report(messages, settings, run, placement);
  return result;
}

}  // namespace zidaza::web
