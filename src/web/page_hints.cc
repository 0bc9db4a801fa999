/*
 * Turns a run's placement and a board's list of taken hint ids into the JSON of the Hints panel.
 * One pass over the ids gathers the texts to show again and the key items already named, and the
 * buttons are then worked out from those and from the items held. The board's id list is the whole
 * memory of the hints, so the same board and placement give the same panel. run_hint_panel_json
 * makes the placement anew from the board's share fragment before handing it on.
 */
#include "web/page_hints.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/json_writer.h"
#include "core/playthrough_text.h"
#include "core/seed.h"
#include "engine/placement.h"
#include "web/page_tracker.h"

namespace zidaza::web {
namespace {

bool contains(const std::vector<int>& values, int value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// The key item code that an id ("n7", "k9") names after its letter.
std::optional<int> code_after(std::string_view id, char letter) {
  if (id.size() < 2 || id.front() != letter) {
    return std::nullopt;
  }
  int code = 0;
  for (const char c : id.substr(1)) {
    // The limit is tested before the next digit is added, so the code stays at 2559 or less and
    // cannot overflow. "n300" still gives 300, which then matches no key item.
    if (c < '0' || c > '9' || code > 255) {
      return std::nullopt;
    }
    code = code * 10 + (c - '0');
  }
  return code;
}

}  // namespace

std::string next_hint_id(int code) { return std::string(kNextHintId) + std::to_string(code); }

std::string hint_panel_json(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
                            const Board& board, const core::Names* names) {
  const std::vector<core::KeyItemFind> finds = core::key_item_finds(placement);
  const Hints texts = hints(placement, names);
  // The "next" texts follow the finds, one for each.
  const auto next_text = [&](std::size_t find) { return texts.next[find]; };
  // Gives the position among the finds, not the code, because texts.next is indexed by that
  // position. A key item without a find gives none, and its id is passed over.
  const auto find_of = [&](int code) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < finds.size(); ++i) {
      if (finds[i].item == code) {
        return i;
      }
    }
    return std::nullopt;
  };

  std::vector<std::string> taken;
  // `named` keeps an item from being the next hint; `asked` closes its "where" button. A "k" id
  // adds to both, a "next" id to `named` alone, so the place of an item named by a next hint may
  // still be asked.
  std::vector<int> named;
  std::vector<int> asked;
  // Counts the bare "n" ids met so far, since such an id carries no code: the third one means
  // finds[2], whatever ids with codes stand between.
  std::size_t earlier_next = 0;
  for (const std::string& id : board.hints) {
    if (id == kNextHintId) {
      if (earlier_next < finds.size()) {
        named.push_back(finds[earlier_next].item);
        taken.push_back(next_text(earlier_next));
      }
      // Counted even when the finds have run out, so that further bare ids are passed over too.
      ++earlier_next;
    } else if (const std::optional<int> code = code_after(id, kNextHintId.front())) {
      if (const std::optional<std::size_t> find = find_of(*code)) {
        named.push_back(*code);
        taken.push_back(next_text(*find));
      }
    } else if (const std::optional<int> where = code_after(id, 'k')) {
      for (const ItemHint& hint : texts.where) {
        if (hint.item == *where) {
          named.push_back(*where);
          asked.push_back(*where);
          taken.push_back(hint.text);
        }
      }
    }
  }

  core::JsonWriter json;
  json.begin_object();
  json.key("taken");
  json.begin_list();
  for (const std::string& text : taken) {
    json.string(text);
  }
  json.end_list();
  std::optional<int> next;
  for (const core::KeyItemFind& find : finds) {
    // The finds are in order, so the first one that passes is kept and `!next` shuts out the later
    // ones.
    if (!next && !contains(board.held, find.item) && !contains(named, find.item)) {
      next = find.item;
    }
  }
  // Asked of all key items rather than of the finds, to tell the two reasons for having no next
  // hint apart.
  const bool all_held =
      std::all_of(engine::key_items.begin(), engine::key_items.end(),
                  [&](engine::ItemCode code) { return contains(board.held, code); });
  json.key("next");
  if (next) {
    json.string(next_hint_id(*next));
  } else {
    json.null();
  }
  json.key("nextLabel");
  json.string(next       ? "Next key item"
              : all_held ? "No next key item: you hold them all"
                         : "No next key item: the rest are named below");
  json.key("where");
  json.begin_list();
  for (const engine::ItemCode code : engine::key_items) {
    // "Key item 7", or the label the names give it.
    const std::string item =
        names == nullptr ? "Key item " + std::to_string(code) : core::item_label(names, code);
    const bool held = contains(board.held, code);
    const bool told = contains(asked, code);
    json.begin_object();
    json.key("item");
    json.number(code);
    json.key("id");
    json.string(where_hint_id(code));
    json.key("open");
    json.boolean(!held && !told);
    json.key("label");
    // Holding the item comes before having been told its place, so an item asked about and since
    // found reads "You hold".
    json.string(held ? "You hold " + (names == nullptr ? "key item " + std::to_string(code) : item)
                : told ? item + ": told below"
                       : "Where does it lie?");
    json.end_object();
  }
  json.end_list();
  json.end_object();
  return json.text();
}

std::string run_hint_panel_json(const Board& board, const core::Names* names) {
  const PageState run = read_page_state(board.run_fragment);
  // 0 stands for no run here, whether the fragment has no seed or its text does not parse to one.
  const std::uint32_t seed = run.seed ? core::parse_seed(*run.seed) : 0;
  if (seed == 0) {
    return "";
  }
  const engine::Placement placement = engine::placement_for_seed(
      seed, run.more_upgrades ? engine::MoreUpgrades::on : engine::MoreUpgrades::off);
  return hint_panel_json(placement, board, names);
}

}  // namespace zidaza::web
