// What the page keeps of a visit, read back: the share link's seed and
// options and the tracker's board (the key items held, the locations checked
// and the hints taken), written as a link's fragment
// ("seed=42&u&held=0.7&checked=1.2.9&hints=n.k9"). The page reads its
// address's fragment and what it stored the same way, through this reading
// alone, so that a part that names nothing of the game is dropped and a
// number that cannot be read is never taken for another. Every fragment the
// page writes (a run's share link, the board link, the options it keeps) is
// written here too, so that the page's script never writes nor reads one.
#ifndef ZIDAZA_WEB_PAGE_STATE_H
#define ZIDAZA_WEB_PAGE_STATE_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_settings.h"
#include "engine/placement.h"

namespace zidaza::web {

// The state that a fragment gives.
struct PageState {
  // The "seed" part's text, decoded, for the seed box; none without one.
  std::optional<std::string> seed;
  // "u" (or "more_upgrades") and "s" (or "save_seed") stood in the text.
  bool more_upgrades = false;
  bool save_seed = false;
  // A "held", "checked" or "hints" part stood in the text: it gives a board,
  // which may be empty.
  bool board = false;
  // The key items held, in key item order, each once; only key items.
  std::vector<int> held;
  // The locations checked, in index order, each once; only locations.
  std::vector<int> checked;
  // The hints taken in the order taken: "n" with the key item's code that
  // a "Next key item" hint named ("n7"; "n" alone as an earlier page kept
  // it), at most as many as there are key items, and "k" with a key item's
  // code (where it lies), each key item once in each kind.
  std::vector<std::string> hints;
  // The run that the hints belong to: the seed as the seed line shows it,
  // with "u" after it for more upgrades ("42u", "-1"); "" when the text
  // gives no seed other than 0.
  std::string run;
  // That run's share fragment, "seed=42" with "&u" and "&s" as they stood;
  // "" without a run.
  std::string run_fragment;
  // The text was what an earlier page stored: a JSON object, of the board
  // ({"held": [0, 7], "checked": [1, 2, 9], "hints": ["n", "k9"], "run":
  // "42u"}) or of the options ({"moreUpgrades": true, "saveSeed": false}).
  bool earlier_form = false;
  // For such a text, the same as the page stores it now (board_fragment or
  // options_fragment); "" for any other text.
  std::string rewritten;
};

// The letter of the ids that a board keeps for hints of the next key item.
inline constexpr std::string_view kNextHintId = "n";

// Returns the id that a board keeps for the hint of where key item `code`
// lies: "k9".
std::string where_hint_id(int code);

// The tracker's board as the page keeps it: the key items held, the
// locations checked, the hints taken, and the share fragment of the run it
// belongs to ("" for none).
struct Board {
  std::string run_fragment;
  std::vector<int> held;
  std::vector<int> checked;
  std::vector<std::string> hints;
};

// Reads `text`, a fragment with or without its "#": parts NAME or NAME=VALUE
// joined by "&", each value percent-decoded with "+" for a blank (kept as it
// is when it does not decode); of a part given twice the last counts, and a
// part of another name is ignored. In "held", "checked" and "hints" the
// entries are joined by "."; an entry that is not a key item, a location or
// a hint of one is dropped.
// A text that is a JSON object is read as an earlier page stored it, and
// given as the fragment that means the same: the board's run ("42u") as its
// share fragment, a value read as JavaScript's Boolean and Number read it.
PageState read_page_state(std::string_view text);

// Returns the key of a run that a board's hints belong to: the seed as the
// seed line shows it, with "u" after it for more upgrades ("42u", "-1").
std::string run_key(std::uint32_t seed, engine::MoreUpgrades more_upgrades);

// Returns the share fragment of a run of `seed` (1 to 4294967295):
// "seed=" and the seed as the seed line shows it ("-1" for 4294967295),
// then "&u" for more upgrades and "&s" for naming the file after the seed.
std::string share_fragment(std::uint32_t seed, engine::MoreUpgrades more_upgrades,
                           core::SaveSeed save_seed);

// Returns the options as the page keeps them between visits: "u", "s",
// "u&s" or "".
std::string options_fragment(engine::MoreUpgrades more_upgrades, core::SaveSeed save_seed);

// Returns the fragment of `board`: its run's share fragment, then "held="
// and "checked=" with their numbers in increasing order and "hints=" with
// the hints in the order taken, each joined by "." and left out when it has
// none, all joined by "&".
std::string board_fragment(const Board& board);

// Reads `json`, a board as the page's script hands it ({"runFragment":
// text, "held": [codes], "checked": [indices], "hints": [ids]}); an entry
// that is not a key item, a location or a hint of one is dropped, as when
// the fragment is read back. None when `json` is no such object.
std::optional<Board> read_board_json(std::string_view json);

// Returns `state` as the JSON object {"seed": text or null, "moreUpgrades",
// "saveSeed", "board", "held", "checked", "hints", "run", "runFragment",
// "earlierForm", "rewritten"}.
std::string page_state_json(const PageState& state);

}  // namespace zidaza::web

#endif  // ZIDAZA_WEB_PAGE_STATE_H
