// What a spoiler shows about a placement, cell by cell: for each location
// its index, its offset, its group, the code placed there, the code's kind,
// what reaching it requires, and the sphere in which a player reaches it.
// The table, the CSV and the page are all made from these cells and this one
// description of the columns.
#ifndef ZIDAZA_CORE_SPOILER_ROWS_H
#define ZIDAZA_CORE_SPOILER_ROWS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/location_table.h"

namespace zidaza::core {

// The location offsets fall into four clusters; group g (1 to 4) starts at
// location index group_first_location[g - 1] and runs up to the next start.
inline constexpr int NUM_GROUPS = 4;
inline constexpr std::array<int, NUM_GROUPS> group_first_location = {0, 9, 26, 31};

// Returns the group, 1 to NUM_GROUPS, of the location `index` (0 to 36).
constexpr int location_group(int index) {
  int group = 1;
  for (int g = 1; g < NUM_GROUPS; ++g) {
    if (index >= group_first_location[static_cast<std::size_t>(g)]) {
      group = g + 1;
    }
  }
  return group;
}

// What kind of pickup an item code is, as the spoiler marks it. The missile
// is also a key item; it is marked as a missile.
enum class ItemMark { none, key, missile };

// Returns the mark of `code`: missile for ITEM_MISSILE, key for the other
// key items, none otherwise.
constexpr ItemMark item_mark(engine::ItemCode code) {
  if (code == engine::ITEM_MISSILE) {
    return ItemMark::missile;
  }
  for (const engine::ItemCode key : engine::key_items) {
    if (code == key) {
      return ItemMark::key;
    }
  }
  return ItemMark::none;
}

// Returns "key", "missile" or "" for `mark`.
std::string_view item_mark_text(ItemMark mark);

// Returns "0x" and the upper-case hexadecimal digits of `offset` (not
// negative), with no leading zeros: "0x6446", "0x1624C".
std::string offset_text(std::int32_t offset);

// Returns the key items that reaching the location `index` (0 to 36)
// requires, as item codes in key item order separated by blanks; when the
// location has an alternative, " or " and the alternative's codes follow:
// "0 7 9 or 0 1". "none" when the location requires nothing.
std::string requirement_text(int index);

// The word that requirement_text writes for a row that requires nothing.
inline constexpr std::string_view kNoRequirement = "none";

// Returns the same requirement as requirement_text, as codes: the row's
// codes in key item order (none when it requires nothing), then, when the
// location has an alternative, the alternative's.
std::vector<std::vector<engine::ItemCode>> requirement_codes(int index);

// Returns the eight upper-case hexadecimal digits of a check code, leading
// zeros kept.
std::string check_code_text(std::uint32_t code);

// How a column's cells read: numbers stand to the right in the table and are
// numbers on the page; texts stand to the left and are strings.
enum class CellKind { number, text };

struct SpoilerColumn {
  // The column's heading in the table and the CSV, and its key on the page.
  std::string_view name;
  CellKind kind;
  // The table's width of the column; the last column is not padded.
  std::size_t width;
  // The column's heading for players on the page.
  std::string_view heading;
};

inline constexpr std::size_t NUM_SPOILER_COLUMNS = 7;

// The cell of a number column that has no number: the sphere of a location
// that can never be reached. The page shows it as null.
inline constexpr std::string_view kNoNumber = "-";

// The spoiler's columns, in the order they are shown.
inline constexpr std::array<SpoilerColumn, NUM_SPOILER_COLUMNS> spoiler_columns = {{
    {"index", CellKind::number, 5, "Location"},
    {"offset", CellKind::text, 7, "Offset"},
    {"group", CellKind::number, 5, "Group"},
    {"item", CellKind::number, 4, "Item"},
    {"mark", CellKind::text, 7, "Kind"},
    {"requires", CellKind::text, 12, "Requires"},
    {"sphere", CellKind::number, 6, "Sphere"},
}};

// One cell text for each of spoiler_columns. No cell holds a comma, a quote
// or a control character; a number cell holds decimal digits or kNoNumber.
using SpoilerCells = std::array<std::string, NUM_SPOILER_COLUMNS>;

// Returns the cells of every location of `placement`, in location index
// order.
std::array<SpoilerCells, engine::NUM_LOCATIONS> spoiler_cells(
    std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement);

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_SPOILER_ROWS_H
