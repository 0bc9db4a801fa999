/*
 * Reads what is pasted into the seed box, and later compares a run with a pasted race line.
 * pasted_json tries a race line first and a link second, and reports the seed, the option and a
 * note. race_check reads both lines anew from their texts, so no state links the two calls and the
 * caller must keep the pasted line until the run is done.
 */
#include "web/page_race.h"

#include <optional>

#include "core/json_writer.h"
#include "core/race_line.h"
#include "core/seed.h"
#include "core/spoiler_rows.h"
#include "web/page_state.h"

namespace zidaza::web {
namespace {

std::string options_word(bool more_upgrades) {
  return more_upgrades ? "more upgrades ticked" : "more upgrades unticked";
}

// The one way a seed is written here, so the box, the notes and the race check show it in the same
// form.
std::string shown(std::uint32_t seed) { return std::to_string(core::signed_seed(seed)); }

}  // namespace

std::string pasted_json(std::string_view text) {
  std::string kind = "none";
  std::string seed;
  bool more_upgrades = false;
  std::string code;
  std::string note;
  if (const std::optional<core::RaceLine> line = core::read_race_line(text)) {
    kind = "race";
    seed = shown(line->seed);
    more_upgrades = line->more_upgrades == engine::MoreUpgrades::on;
    code = core::check_code_text(line->check_code);
    note = "Race line read: seed " + seed + ", " + options_word(more_upgrades) +
           ". Its check code " + code + " is compared after the run.";
  } else if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    // The fragment is passed on with its "#", and what stands before it, such as a page's address,
    // is ignored.
    const PageState state = read_page_state(text.substr(hash));
    const std::uint32_t value = state.seed ? core::parse_seed(*state.seed) : 0;
    // `kind` and the other members are set together in here, so a fragment without a usable seed
    // leaves "none" with all of them empty or false.
    if (value != 0) {
      kind = "link";
      seed = shown(value);
      more_upgrades = state.more_upgrades;
      note = "Link read: seed " + seed + ", " + options_word(more_upgrades) + ".";
    }
  }
  core::JsonWriter json;
  json.begin_object();
  json.key("kind");
  json.string(kind);
  json.key("seed");
  json.string(seed);
  json.key("moreUpgrades");
  json.boolean(more_upgrades);
  json.key("checkCode");
  json.string(code);
  json.key("note");
  json.string(note);
  json.end_object();
  return json.text();
}

std::string race_check(std::string_view pasted, std::string_view run_line) {
  const std::optional<core::RaceLine> expected = core::read_race_line(pasted);
  const std::optional<core::RaceLine> run = core::read_race_line(run_line);
  // Without two readable lines there is nothing to compare, so a run line that does not read gives
  // "" as well.
  if (!expected || !run) {
    return "";
  }
  const std::string wanted = core::check_code_text(expected->check_code);
  // Comes before the codes are compared, because a differing code says something about the layout
  // only when seed and option are the same.
  if (run->seed != expected->seed || run->more_upgrades != expected->more_upgrades) {
    return "This run is not the race line's seed " + shown(expected->seed) +
           (expected->more_upgrades == engine::MoreUpgrades::on ? " u" : "") +
           ": its check code was not compared.";
  }
  const std::string got = core::check_code_text(run->check_code);
  // The numbers decide; the code texts are made for the message.
  if (run->check_code == expected->check_code) {
    return "Check code " + got + " matches the race line: the same layout.";
  }
  return "Check code " + got + " does not match the race line's " + wanted +
         ": not the same layout. Ask for the race line again.";
}

}  // namespace zidaza::web
