// The names that players bring for the item codes, the locations and the
// groups: zidaza itself knows them only by number ("Key item 7",
// "Location 26", "Group 2"), and a names file, JSON of one fixed shape,
// gives any of them a name and a note. The file is read strictly (see
// read_names), as any input from outside; the manual page of
// zidaza-spoiler and docs/names.md describe it field by field.
#ifndef ZIDAZA_CORE_NAMES_H
#define ZIDAZA_CORE_NAMES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/spoiler_rows.h"
#include "engine/location_table.h"

namespace zidaza::core {

// The version in a names file's "format".
inline constexpr int kNamesFormat = 1;
// The largest names file read, in bytes: a file that names every entry
// with the longest names and notes, every character escaped, stays below.
inline constexpr std::size_t kMaxNamesFileBytes = 256 * 1024;
// The longest name and note, in characters (Unicode code points).
inline constexpr std::size_t kMaxNameLength = 40;
inline constexpr std::size_t kMaxNoteLength = 200;
// Item codes are bytes: a names file may name any of them.
inline constexpr int NUM_ITEM_CODES = 256;

// What a names file says of one entry; an empty name: the file names it not.
struct Named {
  std::string name;
  std::string note;
};

// Every entry a names file can name. Item codes by code, locations by
// index, groups by group - 1.
struct Names {
  std::array<Named, NUM_ITEM_CODES> items{};
  std::array<Named, engine::NUM_LOCATIONS> locations{};
  std::array<Named, NUM_GROUPS> groups{};
};

// Refuses a names file of `size` bytes before it is read, with why ("the
// file has N bytes, more than the 262144 a names file may have"), when it
// is longer than kMaxNamesFileBytes.
Status check_names_size(std::uint64_t size);

// Reads `text`, a whole names file: strict UTF-8 (a byte order mark at the
// start is skipped), at most kMaxNamesFileBytes, one JSON object with
// "format" (kNamesFormat, required) and the optional objects "items" (keys
// "0" to "255"), "locations" ("0" to 36) and "groups" ("1" to "4"), each
// entry an object with "name" (a string of 1 to kMaxNameLength characters)
// and optionally "note" (a string of up to kMaxNoteLength characters). A
// key that is none of these, a key given twice, a value of another kind, a
// control character (C0, DEL, C1, the line and paragraph separators and the
// bidirectional controls) in a name or note, and anything after the object
// are refused, the message naming the key: a sentence without its full
// stop, starting with the line it stopped at ("line 4: ...").
Result<Names> read_names(std::string_view text);

// zidaza's own word for each entry, as the programs show them without a
// names file: "Key item 7" for a key item's code, else "Item code 2";
// "Location 26"; "Group 2".
std::string item_word(engine::ItemCode code);
std::string location_word(int index);
std::string group_word(int group);

// The name to show for each entry: the file's, else zidaza's own word.
std::string item_name(const Names& names, engine::ItemCode code);
std::string location_name(const Names& names, int index);
std::string group_name(const Names& names, int group);

// A label that keeps the number beside the name, for places that show one
// text for an entry (a tracker, a hint): the word when the entry has no
// name or its name is the word itself, else the name and the number in
// brackets: "Widget (7)", "By the river (26)", "North (2)". Without names
// (null), the word.
std::string item_label(const Names* names, engine::ItemCode code);
std::string location_label(const Names* names, int index);
std::string group_label(const Names* names, int group);

// The note of an entry, "" for none.
const std::string& item_note(const Names& names, engine::ItemCode code);
const std::string& location_note(const Names& names, int index);
const std::string& group_note(const Names& names, int group);

// The item codes that zidaza's layouts hold (the codes of the starting
// items and of the upgrades), in increasing order: those the template
// lists.
std::vector<engine::ItemCode> placed_item_codes();

// The template of a names file: every placed item code, every location and
// every group, each with zidaza's own word as its name and an empty note;
// read_names reads it as it is.
std::string names_template();

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_NAMES_H
