// What the page keeps of a visit, read back: the share link's seed and
// options and the tracker's board (the key items held, the locations checked
// and the hints taken), written as a link's fragment
// ("seed=42&u&held=0.7&checked=1.2.9&hints=n.k9"). The page reads its
// address's fragment and what it stored the same way, through this reading
// alone, so that a part that names nothing of the game is dropped and a
// number that cannot be read is never taken for another.
#ifndef ZIDAZA_WEB_PAGE_STATE_H
#define ZIDAZA_WEB_PAGE_STATE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // The hints taken in the order taken: "n" (the next key item), at most
  // as many as there are key items, and "k" with a key item's code (where
  // it lies), each key item once.
  std::vector<std::string> hints;
  // The run that the hints belong to: the seed as the seed line shows it,
  // with "u" after it for more upgrades ("42u", "-1"); "" when the text
  // gives no seed other than 0.
  std::string run;
  // That run's share fragment, "seed=42" with "&u" and "&s" as they stood;
  // "" without a run.
  std::string run_fragment;
};

// Reads `text`, a fragment with or without its "#": parts NAME or NAME=VALUE
// joined by "&", each value percent-decoded with "+" for a blank (kept as it
// is when it does not decode); of a part given twice the last counts, and a
// part of another name is ignored. In "held", "checked" and "hints" the
// entries are joined by "."; an entry that is not a key item, a location or
// a hint of one is dropped.
PageState read_page_state(std::string_view text);

// Returns `state` as the JSON object {"seed": text or null, "moreUpgrades",
// "saveSeed", "board", "held", "checked", "hints", "run", "runFragment"}.
std::string page_state_json(const PageState& state);

}  // namespace zidaza::web

#endif  // ZIDAZA_WEB_PAGE_STATE_H
