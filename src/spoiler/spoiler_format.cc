#include "spoiler/spoiler_format.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "core/playthrough_text.h"
#include "core/spoiler_rows.h"

namespace zidaza::spoiler {
namespace {

// Appends one line of the table: each cell padded to its column's width,
// numbers to the right and texts to the left, two blanks between columns.
template <class Cells>
void append_table_line(std::string& out, const Cells& cells) {
  for (std::size_t c = 0; c < core::NUM_SPOILER_COLUMNS; ++c) {
    const core::SpoilerColumn& column = core::spoiler_columns[c];
    const std::string_view text = cells[c];
    const std::size_t pad = text.size() < column.width ? column.width - text.size() : 0;
    const bool last = c + 1 == core::NUM_SPOILER_COLUMNS;
    if (c > 0) {
      out.append("  ");
    }
    if (column.kind == core::CellKind::number) {
      out.append(pad, ' ');
    }
    out.append(text);
    if (column.kind == core::CellKind::text && !last) {
      out.append(pad, ' ');
    }
  }
  out.push_back('\n');
}

template <class Cells>
void append_csv_line(std::string& out, const Cells& cells) {
  for (std::size_t c = 0; c < core::NUM_SPOILER_COLUMNS; ++c) {
    if (c > 0) {
      out.push_back(',');
    }
    out.append(cells[c]);
  }
  out.push_back('\n');
}

std::array<std::string_view, core::NUM_SPOILER_COLUMNS> headings() {
  std::array<std::string_view, core::NUM_SPOILER_COLUMNS> names;
  for (std::size_t c = 0; c < core::NUM_SPOILER_COLUMNS; ++c) {
    names[c] = core::spoiler_columns[c].name;
  }
  return names;
}

}  // namespace

std::string format_table(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement) {
  std::string out;
  append_table_line(out, headings());
  for (const core::SpoilerCells& cells : core::spoiler_cells(placement)) {
    append_table_line(out, cells);
  }
  return out;
}

std::string format_playthrough(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement) {
  std::string out(core::kPlaythroughHeading);
  out.push_back('\n');
  for (const std::string& line : core::playthrough_lines(placement)) {
    out += line;
    out.push_back('\n');
  }
  return out;
}

std::string format_csv(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement) {
  std::string out;
  append_csv_line(out, headings());
  for (const core::SpoilerCells& cells : core::spoiler_cells(placement)) {
    append_csv_line(out, cells);
  }
  return out;
}

}  // namespace zidaza::spoiler
