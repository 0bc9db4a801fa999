// One run of the page: the same reading of the seed, the same naming and the
// same placement as the console program, on an image that the page holds in
// memory, with the outcome reported as one JSON text for the page's script.
#ifndef ZIDAZA_WEB_PAGE_RUN_H
#define ZIDAZA_WEB_PAGE_RUN_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/names.h"
#include "core/run_settings.h"
#include "engine/placement.h"

namespace zidaza::web {

// The page's note when it takes a random seed, as the console's when it
// takes the clock.
inline constexpr std::string_view kRandomSeedNote = "Generating a random seed.";

struct PageSettings {
  // The seed field as typed; empty or reading as 0 takes `random_seed`.
  std::string_view seed_text;
  engine::MoreUpgrades more_upgrades = engine::MoreUpgrades::off;
  core::SaveSeed save_seed = core::SaveSeed::off;
  // A seed drawn at random for this run, never 0.
  std::uint32_t random_seed = 0;
  // The names the player brought, if any: the hints, the playthrough, the
  // spoiler's rows (three more columns, "location_name", "group_name" and
  // "item_name") and the JSON spoiler show them.
  const core::Names* names = nullptr;
};

// What a run of the page gives: the report, and when the image was
// randomized the IPS patch that turns the picked file into the result.
struct PageResult {
  std::string report;
  std::vector<unsigned char> patch;
  // When the image was randomized, the spoiler as zidaza-spoiler --json
  // writes it (core::seed_spoiler_json).
  std::string spoiler_json;
};

// Randomizes as zidaza would with the same seed and options, stores the
// placement into `image`, which holds the whole picked file, and makes the
// patch from `image` as it was picked. When `size` (the picked file's
// length) is not accepted, leaves `image` alone (it may then be empty) and
// makes no patch. The report is a JSON object with "ok" (false when the
// image was refused), "messages" (the notes of the run, as the console
// prints them but with the seed box's seed in its signed form, as the seed
// line shows it, with a note after the size's for a file that
// core::looks_headerless), "error" (why the image was refused, else ""), and when ok
// also "seedLine", "outputName", "checkCode", "seed" (the seed as the seed
// line shows it), "moreUpgrades", "run" (run_key of the run),
// "shareFragment" (share_fragment of the
// run, with the form's save_seed), "raceLine" (core::race_line), "patchName"
// (patch_name of the output's name), "spoilerName" (spoiler_name of it),
// "playthroughHeading" and
// "playthrough" (core::playthrough_lines), "hints" (write_hints of the
// placement's hints), "columns" (the spoiler's
// columns in order, each with its "name", "number" (true for a number
// column) and "heading"), "noNumber" (core::kNoNumber), "noRequirement"
// (core::kNoRequirement) and "rows" (the spoiler, one object per location
// keyed by the columns' names, a number cell null when it has no number, the
// "requires" cell as write_requirement writes it).
PageResult run_page(std::int64_t size, std::span<unsigned char> image,
                    const PageSettings& settings);

// The patch's file name for the output named `output_name`: its ".nes"
// becomes ".ips" ("zqr42.nes" gives "zqr42.ips").
std::string patch_name(std::string_view output_name);

// The JSON spoiler's file name for the output named `output_name`: its
// ".nes" becomes ".spoiler.json" ("zqr42.nes" gives "zqr42.spoiler.json").
std::string spoiler_name(std::string_view output_name);

// How the seed box's text is read, when that is not plain to see: "" for an
// empty box or a plain decimal number, otherwise a sentence such as "Read as
// 42. The rest, \" u\", is ignored: tick the options below instead." or "No
// digits in \"abc\": a random seed is taken."
std::string seed_note(std::string_view seed_text);

}  // namespace zidaza::web

#endif  // ZIDAZA_WEB_PAGE_RUN_H
