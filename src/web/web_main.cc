// The functions that the page's script calls. The script asks for a buffer
// for the picked file, copies the file into it, then asks for the run; the
// report, the patched buffer and the IPS patch stay valid until the next
// call.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/image.h"
#include "core/names.h"
#include "core/run_settings.h"
#include "core/seed_filter.h"
#include "web/page_filter.h"
#include "web/page_hints.h"
#include "web/page_names.h"
#include "web/page_race.h"
#include "web/page_run.h"
#include "web/page_state.h"
#include "web/page_tracker.h"

namespace {

std::unique_ptr<unsigned char[]> image_buffer;
std::int64_t image_size = 0;
std::string report;
std::vector<unsigned char> patch;
std::string spoiler_json;
std::string note;
std::string tracker;
std::string state;
std::string fragment;
std::string filter;
std::string hint_panel;
std::string pasted;
std::string race_word;
std::string filter_form;
std::string progress;
// The names the player brought, which every later run and hint shows.
std::optional<zidaza::core::Names> names;
std::string names_text;

}  // namespace

extern "C" {

// Makes room for a picked file of `size` bytes (a JavaScript number) and
// returns where to copy it; returns null when the size is refused or the
// memory cannot be had, and the run then reports why.
EMSCRIPTEN_KEEPALIVE unsigned char* zidaza_prepare(double size) {
  image_buffer.reset();
  image_size = size < 0 ? 0 : static_cast<std::int64_t>(size);
  if (!zidaza::core::is_accepted(zidaza::core::classify_image_size(image_size))) {
    return nullptr;
  }
  image_buffer.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(image_size)]);
  return image_buffer.get();
}

// Randomizes the prepared file as zidaza would with `seed_text` and the two
// options (0 or 1), and returns the JSON report of the run. `random_seed`
// (a JavaScript number, 1 to 4294967295, drawn by the script) is the seed
// when the text gives none other than 0.
EMSCRIPTEN_KEEPALIVE const char* zidaza_randomize(const char* seed_text, int more_upgrades,
                                                  int save_seed, double random_seed) {
  zidaza::web::PageSettings settings;
  settings.seed_text = seed_text == nullptr ? "" : seed_text;
  settings.more_upgrades =
      more_upgrades != 0 ? zidaza::engine::MoreUpgrades::on : zidaza::engine::MoreUpgrades::off;
  settings.save_seed = save_seed != 0 ? zidaza::core::SaveSeed::on : zidaza::core::SaveSeed::off;
  settings.random_seed =
      random_seed >= 1 && random_seed <= 4294967295.0 ? static_cast<std::uint32_t>(random_seed) : 1;
  settings.names = names ? &*names : nullptr;
  const std::size_t held = image_buffer ? static_cast<std::size_t>(image_size) : 0;
  zidaza::web::PageResult result =
      zidaza::web::run_page(image_size, {image_buffer.get(), held}, settings);
  report = std::move(result.report);
  patch = std::move(result.patch);
  spoiler_json = std::move(result.spoiler_json);
  return report.c_str();
}

// Returns the start of the last run's IPS patch, and its length.
EMSCRIPTEN_KEEPALIVE const unsigned char* zidaza_patch() { return patch.data(); }
EMSCRIPTEN_KEEPALIVE int zidaza_patch_size() { return static_cast<int>(patch.size()); }

// Returns the last run's spoiler as JSON, "" when it made none.
EMSCRIPTEN_KEEPALIVE const char* zidaza_spoiler_json() { return spoiler_json.c_str(); }

// Returns how the seed box's text `seed_text` is read, "" when that is plain.
EMSCRIPTEN_KEEPALIVE const char* zidaza_seed_note(const char* seed_text) {
  note = zidaza::web::seed_note(seed_text == nullptr ? "" : seed_text);
  return note.c_str();
}

// Returns the tracker's table (web::tracker_report), which needs no image
// and no run.
EMSCRIPTEN_KEEPALIVE const char* zidaza_tracker() {
  if (tracker.empty()) {
    tracker = zidaza::web::tracker_report();
  }
  return tracker.c_str();
}

// Returns what `text`, a fragment or what the page stored, gives
// (web::read_page_state as web::page_state_json writes it).
EMSCRIPTEN_KEEPALIVE const char* zidaza_state(const char* text) {
  state = zidaza::web::page_state_json(zidaza::web::read_page_state(text == nullptr ? "" : text));
  return state.c_str();
}

// Returns the share fragment of a run of `seed` (a JavaScript number, 1 to
// 4294967295) with the two options (0 or 1), as web::share_fragment writes
// it.
EMSCRIPTEN_KEEPALIVE const char* zidaza_share_fragment(double seed, int more_upgrades,
                                                       int save_seed) {
  const std::uint32_t value =
      seed >= 1 && seed <= 4294967295.0 ? static_cast<std::uint32_t>(seed) : 1;
  fragment = zidaza::web::share_fragment(
      value,
      more_upgrades != 0 ? zidaza::engine::MoreUpgrades::on : zidaza::engine::MoreUpgrades::off,
      save_seed != 0 ? zidaza::core::SaveSeed::on : zidaza::core::SaveSeed::off);
  return fragment.c_str();
}

// Returns the options (0 or 1 each) as the page keeps them between visits.
EMSCRIPTEN_KEEPALIVE const char* zidaza_options_fragment(int more_upgrades, int save_seed) {
  fragment = zidaza::web::options_fragment(
      more_upgrades != 0 ? zidaza::engine::MoreUpgrades::on : zidaza::engine::MoreUpgrades::off,
      save_seed != 0 ? zidaza::core::SaveSeed::on : zidaza::core::SaveSeed::off);
  return fragment.c_str();
}

// Returns the fragment of the board that `board_json` gives
// (web::read_board_json), "" when it gives none.
EMSCRIPTEN_KEEPALIVE const char* zidaza_board_fragment(const char* board_json) {
  const std::optional<zidaza::web::Board> board =
      zidaza::web::read_board_json(board_json == nullptr ? "" : board_json);
  fragment = board ? zidaza::web::board_fragment(*board) : "";
  return fragment.c_str();
}

// Returns the Hints panel (web::run_hint_panel_json) of the board that
// `board_json` gives (web::read_board_json), with the names held, "" when
// it names no run.
EMSCRIPTEN_KEEPALIVE const char* zidaza_hints(const char* board_json) {
  const std::optional<zidaza::web::Board> board =
      zidaza::web::read_board_json(board_json == nullptr ? "" : board_json);
  hint_panel = board ? zidaza::web::run_hint_panel_json(*board, names ? &*names : nullptr) : "";
  return hint_panel.c_str();
}

// Returns what the seed box's `text` gives as a race line or a link
// (web::pasted_json).
EMSCRIPTEN_KEEPALIVE const char* zidaza_pasted(const char* text) {
  pasted = zidaza::web::pasted_json(text == nullptr ? "" : text);
  return pasted.c_str();
}

// Returns what a run of race line `run_line` says of the race line
// `pasted` read into the form (web::race_check).
EMSCRIPTEN_KEEPALIVE const char* zidaza_race_check(const char* pasted_line, const char* run_line) {
  race_word = zidaza::web::race_check(pasted_line == nullptr ? "" : pasted_line,
                                      run_line == nullptr ? "" : run_line);
  return race_word.c_str();
}

// Returns the finder's filter box `text` read for the form
// (web::filter_form_json).
EMSCRIPTEN_KEEPALIVE const char* zidaza_read_filter(const char* text) {
  filter_form = zidaza::web::filter_form_json(text == nullptr ? "" : text);
  return filter_form.c_str();
}

// Returns how many of `count` seeds (a JavaScript number, at most 100000)
// half the space away from the search's start `from` (1 to 4294967295) pass
// the filter `text` with more upgrades when `more_upgrades` is 1
// (web::sample_passes).
EMSCRIPTEN_KEEPALIVE double zidaza_filter_sample(const char* text, int more_upgrades, double from,
                                                 double count) {
  const auto seed = from >= 1 && from <= 4294967295.0 ? static_cast<std::uint32_t>(from) : 1U;
  const auto seeds = count >= 0 && count <= 1e5 ? static_cast<std::uint32_t>(count) : 0U;
  return zidaza::web::sample_passes(
      text == nullptr ? "" : text,
      more_upgrades != 0 ? zidaza::engine::MoreUpgrades::on : zidaza::engine::MoreUpgrades::off,
      seed, seeds);
}

// Returns the finder's progress (web::search_progress) for the search of
// `filter_text` that has looked at `scanned` seeds in `seconds`, beside a
// sample of `sample_looked` seeds of which `sample_passed` passed.
EMSCRIPTEN_KEEPALIVE const char* zidaza_search_progress(const char* filter_text, double scanned,
                                                        double seconds, double sample_looked,
                                                        double sample_passed) {
  progress = zidaza::web::search_progress(filter_text == nullptr ? "" : filter_text, scanned,
                                          seconds, sample_looked, sample_passed);
  return progress.c_str();
}

// Returns the filter text that the finder's fields write
// (core::compose_filter): `spheres_comparison` is the form's "=", ">=", "<="
// or "" (not asked), `item_not` "!" or "", `rest` the conditions that the
// fields cannot show (in the filter's own words), the rest each field's
// text.
EMSCRIPTEN_KEEPALIVE const char* zidaza_filter(const char* spheres_comparison, const char* spheres,
                                               const char* item, const char* item_not,
                                               const char* item_where, const char* key,
                                               const char* key_sphere, const char* rest) {
  const auto text = [](const char* value) {
    return std::string_view(value == nullptr ? "" : value);
  };
  zidaza::core::FilterFields fields;
  const std::string_view comparison = text(spheres_comparison);
  if (comparison == "=") {
    fields.spheres_comparison = zidaza::core::Comparison::equal;
  } else if (comparison == ">=") {
    fields.spheres_comparison = zidaza::core::Comparison::at_least;
  } else if (comparison == "<=") {
    fields.spheres_comparison = zidaza::core::Comparison::at_most;
  }
  fields.spheres = text(spheres);
  fields.item = text(item);
  fields.item_negated = text(item_not) == "!";
  fields.item_where = text(item_where);
  fields.key = text(key);
  fields.key_sphere = text(key_sphere);
  filter = zidaza::core::compose_filter(fields, text(rest));
  return filter.c_str();
}

// Reads the names file whose first `length` bytes are at `bytes` (the
// whole file when `size`, its length as a JavaScript number, is no more
// than the bound) and, when it is read, keeps its names for every later
// run; returns the names report (web::names_report) of the names held
// afterwards, with the refusal when the file was refused (the names held
// before are then kept). A null `bytes` reports the names held.
EMSCRIPTEN_KEEPALIVE const char* zidaza_names(const char* bytes, int length, double size) {
  if (bytes == nullptr) {
    names_text = zidaza::web::names_report(names ? &*names : nullptr);
    return names_text.c_str();
  }
  const auto file_size = size < 0 ? std::uint64_t{0} : static_cast<std::uint64_t>(size);
  zidaza::core::Result<zidaza::core::Names> reading = zidaza::web::read_page_names(
      {bytes, length < 0 ? 0 : static_cast<std::size_t>(length)}, file_size);
  if (reading) {
    names = std::move(*reading);
  }
  names_text = zidaza::web::names_report(names ? &*names : nullptr,
                                         reading ? std::string_view() : reading.error());
  return names_text.c_str();
}

// Returns the most bytes of a names file that zidaza_names reads.
EMSCRIPTEN_KEEPALIVE double zidaza_names_limit() {
  return static_cast<double>(zidaza::core::kMaxNamesFileBytes);
}

// Drops the names held; returns the names report without them.
EMSCRIPTEN_KEEPALIVE const char* zidaza_forget_names() {
  names.reset();
  names_text = zidaza::web::names_report(nullptr);
  return names_text.c_str();
}

// Returns the template of a names file (core::names_template).
EMSCRIPTEN_KEEPALIVE const char* zidaza_names_template() {
  names_text = zidaza::core::names_template();
  return names_text.c_str();
}

// Returns the start of the prepared, and after a run patched, file.
EMSCRIPTEN_KEEPALIVE unsigned char* zidaza_image() { return image_buffer.get(); }

// Releases the file.
EMSCRIPTEN_KEEPALIVE void zidaza_release() {
  image_buffer.reset();
  image_size = 0;
}

}  // extern "C"
