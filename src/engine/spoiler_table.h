// What a spoiler shows about a placement: for each location its offset,
// its group, the code placed there with its kind, and what reaching it
// requires; and a short check code that names the whole layout. Pure
// functions over the location table, shared by every front end that shows a
// placement, so that they all show the same texts.
#ifndef ZIDAZA_ENGINE_SPOILER_TABLE_H
#define ZIDAZA_ENGINE_SPOILER_TABLE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/location_table.h"
#include "engine/placement.h"

namespace zidaza::engine {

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
constexpr ItemMark item_mark(ItemCode code) {
  if (code == ITEM_MISSILE) {
    return ItemMark::missile;
  }
  for (const ItemCode key : key_items) {
    if (code == key) {
      return ItemMark::key;
    }
  }
  return ItemMark::none;
}

// Returns "key", "missile" or "" for `mark`.
constexpr const char* item_mark_text(ItemMark mark) {
  switch (mark) {
    case ItemMark::key:
      return "key";
    case ItemMark::missile:
      return "missile";
    case ItemMark::none:
      break;
  }
  return "";
}

// A short text in a fixed store, terminated by a zero byte.
template <std::size_t N>
struct ShortText {
  std::array<char, N> chars{};
  std::size_t length = 0;

  constexpr void append(char c) {
    // The stores are sized for the longest text; a longer one is cut.
    if (length + 1 < N) {
      chars[length++] = c;
      chars[length] = '\0';
    }
  }
  constexpr void append(const char* text) {
    for (; *text != '\0'; ++text) {
      append(*text);
    }
  }
  constexpr const char* c_str() const { return chars.data(); }
};

// "0x" and the upper-case hexadecimal digits of an offset, with no leading
// zeros: "0x6446", "0x1624C".
using OffsetText = ShortText<12>;

// Returns the offset text of `offset`, which must not be negative.
constexpr OffsetText offset_text(std::int32_t offset) {
  constexpr const char* kDigits = "0123456789ABCDEF";
  std::array<char, 8> reversed{};
  std::size_t count = 0;
  auto rest = static_cast<std::uint32_t>(offset);
  do {
    reversed[count++] = kDigits[rest & 0xFU];
    rest >>= 4;
  } while (rest != 0);
  OffsetText text;
  text.append("0x");
  while (count > 0) {
    text.append(reversed[--count]);
  }
  return text;
}

// The key items that reaching a location requires, as item codes in key item
// order separated by blanks; when the location has an alternative, " or "
// and the alternative's codes follow: "0 7 9 or 0 1". "none" when the
// location requires nothing. Longest: "0 1 7 9 or 0 1 7 9".
using RequirementText = ShortText<20>;

namespace spoiler_detail {

constexpr void append_row(RequirementText& text, const ReqRow& row) {
  bool first = true;
  for (const ItemCode slot : row) {
    if (slot == NO_ITEM) {
      continue;
    }
    if (!first) {
      text.append(' ');
    }
    first = false;
    // Key item codes are single decimal digits.
    text.append(static_cast<char>('0' + slot));
  }
}

constexpr bool asks_for_nothing(const ReqRow& row) {
  for (const ItemCode slot : row) {
    if (slot != NO_ITEM) {
      return false;
    }
  }
  return true;
}

}  // namespace spoiler_detail

// Returns the requirement text of the location `index` (0 to 36).
constexpr RequirementText requirement_text(int index) {
  const auto i = static_cast<std::size_t>(index);
  RequirementText text;
  if (spoiler_detail::asks_for_nothing(req[i])) {
    text.append("none");
  } else {
    spoiler_detail::append_row(text, req[i]);
  }
  if (!spoiler_detail::asks_for_nothing(alt_req[i])) {
    text.append(" or ");
    spoiler_detail::append_row(text, alt_req[i]);
  }
  return text;
}

// One row of the spoiler: a location and what the placement put there.
struct SpoilerRow {
  int index = 0;
  std::int32_t offset = 0;
  int group = 0;
  ItemCode item = 0;
  ItemMark mark = ItemMark::none;
};

// Returns the 37 rows of `placement`, in location index order.
constexpr std::array<SpoilerRow, NUM_LOCATIONS> spoiler_rows(
    std::span<const ItemCode, NUM_LOCATIONS> placement) {
  std::array<SpoilerRow, NUM_LOCATIONS> rows{};
  for (std::size_t i = 0; i < NUM_LOCATIONS; ++i) {
    const int index = static_cast<int>(i);
    rows[i] = {index, rom_offset[i], location_group(index), placement[i], item_mark(placement[i])};
  }
  return rows;
}

// The check code of a layout: the 32-bit FNV-1a hash (offset basis
// 2166136261, prime 16777619) of the 37 placed codes, one byte each, in
// location index order. Nothing but the codes goes in, so the same layout
// gives the same code everywhere.
constexpr std::uint32_t check_code(std::span<const ItemCode, NUM_LOCATIONS> placement) {
  std::uint32_t hash = 2166136261U;
  for (const ItemCode code : placement) {
    hash ^= code;
    hash *= 16777619U;
  }
  return hash;
}

// Eight upper-case hexadecimal digits.
using CheckCodeText = ShortText<9>;

// Returns the eight-digit text of a check code, leading zeros kept.
constexpr CheckCodeText check_code_text(std::uint32_t code) {
  constexpr const char* kDigits = "0123456789ABCDEF";
  CheckCodeText text;
  for (int shift = 28; shift >= 0; shift -= 4) {
    text.append(kDigits[code >> shift & 0xFU]);
  }
  return text;
}

}  // namespace zidaza::engine

#endif  // ZIDAZA_ENGINE_SPOILER_TABLE_H
