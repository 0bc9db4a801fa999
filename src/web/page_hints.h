// The Hints panel of a run, read against the player's board: which hint
// the "Next key item" button gives, which key item's place may still be
// asked, what each hint taken said, and why a button gives nothing more.
// A hint never tells what the board already shows: a key item held is
// never named, and no key item is named twice.
#ifndef ZIDAZA_WEB_PAGE_HINTS_H
#define ZIDAZA_WEB_PAGE_HINTS_H

#include <span>
#include <string>
#include <string_view>

#include "core/names.h"
#include "engine/location_table.h"
#include "web/page_state.h"

namespace zidaza::web {

// The id that a board keeps for the "Next key item" hint that named key
// item `code`: "n7".
std::string next_hint_id(int code);

// Returns the Hints panel of `placement` for `board` (its key items held
// and its hints taken, in the order taken) as the JSON object {"taken":
// [the text of each hint taken, in order], "next": the id of the next key
// item hint, or null when none is left, "nextLabel": the "Next key item"
// button's text, which says why when none is left, "where": [for each key
// item in key item order {"item": code, "id": its id (where_hint_id),
// "open": whether it may be asked, "label": the "Where does it lie?"
// button's text for it, which says why when it may not}]}.
// The next key item is the first of core::key_item_finds whose item the
// board does not hold and no hint taken has named. An id "n" (of an earlier
// page, whose n-th "Next key item" hint named the n-th find) still names
// that find. With `names`, the texts and labels name each key item and
// location by its label (core::item_label, core::location_label).
std::string hint_panel_json(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
                            const Board& board, const core::Names* names = nullptr);

// Returns hint_panel_json for the run of `board.run_fragment` (a share
// fragment: its seed and more upgrades), with `names`, or "" when it names
// no run.
std::string run_hint_panel_json(const Board& board, const core::Names* names = nullptr);

}  // namespace zidaza::web

#endif  // ZIDAZA_WEB_PAGE_HINTS_H
