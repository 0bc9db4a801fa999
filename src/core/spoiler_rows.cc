/*
 * Turns location tables and a placement into the short texts that a spoiler shows. spoiler_cells
 * plays the placement through once and then builds each location's row from the small formatters,
 * which keep no state and can be called alone. Requirement rows are read the same way throughout:
 * NO_ITEM marks an unused slot, and an alternative row with nothing but those means no
 * alternative.
 */
#include "core/spoiler_rows.h"

#include "engine/playthrough.h"

namespace zidaza::core {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Tracks the first code with a flag and not by whether `text` is empty, because requirement_text
// also appends after " or ", where a leading blank would double the gap.
void append_row(std::string& text, const engine::ReqRow& row) {
  bool first = true;
  for (const engine::ItemCode slot : row) {
    if (slot == engine::NO_ITEM) {
      continue;
    }
    if (!first) {
      text.push_back(' ');
    }
    first = false;
    text.append(std::to_string(slot));
  }
}

bool asks_for_nothing(const engine::ReqRow& row) {
  for (const engine::ItemCode slot : row) {
    if (slot != engine::NO_ITEM) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string_view item_mark_text(ItemMark mark) {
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

std::string offset_text(std::int32_t offset) {
  std::string digits;
  auto rest = static_cast<std::uint32_t>(offset);
  // The lowest digit comes first, so each goes in at the front: 0x1624C yields C, 4, 2, 6, 1.
  // Testing at the end lets offset 0 still give "0x0".
  do {
    digits.insert(digits.begin(), kHexDigits[rest & 0xFU]);
    rest >>= 4;
  } while (rest != 0);
  return "0x" + digits;
}

std::string requirement_text(int index) {
  const auto i = static_cast<std::size_t>(index);
  std::string text;
  if (asks_for_nothing(engine::req[i])) {
    text = kNoRequirement;
  } else {
    append_row(text, engine::req[i]);
  }
  if (!asks_for_nothing(engine::alt_req[i])) {
    text.append(" or ");
    append_row(text, engine::alt_req[i]);
  }
  return text;
}

// The outer list has one or two entries; the first is present even when empty.
std::vector<std::vector<engine::ItemCode>> requirement_codes(int index) {
  const auto i = static_cast<std::size_t>(index);
  const auto codes = [](const engine::ReqRow& row) {
    std::vector<engine::ItemCode> out;
    for (const engine::ItemCode slot : row) {
      if (slot != engine::NO_ITEM) {
        out.push_back(slot);
      }
    }
    return out;
  };
  std::vector<std::vector<engine::ItemCode>> alternatives = {codes(engine::req[i])};
  if (!asks_for_nothing(engine::alt_req[i])) {
    alternatives.push_back(codes(engine::alt_req[i]));
  }
  return alternatives;
}

std::string check_code_text(std::uint32_t code) {
  std::string text;
  // Goes from the top four bits down through all eight digits, so 0x1A2B becomes "00001A2B".
  for (int shift = 28; shift >= 0; shift -= 4) {
    text.push_back(kHexDigits[code >> shift & 0xFU]);
  }
  return text;
}

std::array<SpoilerCells, engine::NUM_LOCATIONS> spoiler_cells(
    std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement) {
  const engine::Playthrough spheres = engine::playthrough(placement);
  std::array<SpoilerCells, engine::NUM_LOCATIONS> rows;
  for (std::size_t i = 0; i < engine::NUM_LOCATIONS; ++i) {
    const int index = static_cast<int>(i);
    const int sphere = spheres.sphere[i];
    // The cells must stand in the order of spoiler_columns, which is matched to them by position
    // alone.
    rows[i] = {std::to_string(index),
               offset_text(engine::rom_offset[i]),
               std::to_string(location_group(index)),
               std::to_string(placement[i]),
               std::string(item_mark_text(item_mark(placement[i]))),
               requirement_text(index),
               sphere == engine::NEVER_REACHED ? std::string(kNoNumber) : std::to_string(sphere)};
  }
  return rows;
}

}  // namespace zidaza::core
