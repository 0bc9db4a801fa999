#include "spoiler/spoiler_format.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "core/names.h"
#include "core/playthrough_text.h"
#include "core/spoiler_rows.h"

namespace zidaza::spoiler {
namespace {

// The columns that a names file adds after the spoiler's own, and their
// cells for the location `index` of `placement`.
constexpr std::array<std::string_view, 3> kNameColumns = {"location_name", "group_name",
                                                          "item_name"};

std::array<std::string, 3> name_cells(const core::Names& names, engine::ItemCode code, int index) {
  return {core::location_name(names, index), core::group_name(names, core::location_group(index)),
          core::item_name(names, code)};
}

// The characters (code points) of well-formed UTF-8 `text`: the table
// pads names by them.
std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) != 0x80;
  }));
}

// Appends one line of the table: each cell padded to its column's width,
// numbers to the right and texts to the left, two blanks between columns.
// `names` holds the cells of the name columns, padded to `name_widths`,
// when a names file was given.
template <class Cells>
void append_table_line(std::string& out, const Cells& cells,
                       const std::vector<std::string_view>& names = {},
                       const std::vector<std::size_t>& name_widths = {}) {
  for (std::size_t c = 0; c < core::NUM_SPOILER_COLUMNS; ++c) {
    const core::SpoilerColumn& column = core::spoiler_columns[c];
    const std::string_view text = cells[c];
    const std::size_t pad = text.size() < column.width ? column.width - text.size() : 0;
    const bool last = c + 1 == core::NUM_SPOILER_COLUMNS && names.empty();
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
  for (std::size_t n = 0; n < names.size(); ++n) {
    out.append("  ");
    out.append(names[n]);
    const std::size_t length = characters(names[n]);
    if (n + 1 < names.size() && length < name_widths[n]) {
      out.append(name_widths[n] - length, ' ');
    }
  }
  out.push_back('\n');
}

// Appends `text` as one CSV cell: quoted, its quotes doubled, when it holds
// a comma or a quote (a name may; the spoiler's own cells never do).
void append_csv_cell(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out.push_back('"');
  for (const char c : text) {
    out.append(c == '"' ? "\"\"" : std::string_view(&c, 1));
  }
  out.push_back('"');
}

template <class Cells>
void append_csv_line(std::string& out, const Cells& cells,
                     const std::vector<std::string_view>& names = {}) {
  for (std::size_t c = 0; c < core::NUM_SPOILER_COLUMNS; ++c) {
    if (c > 0) {
      out.push_back(',');
    }
    out.append(cells[c]);
  }
  for (const std::string_view name : names) {
    out.push_back(',');
    append_csv_cell(out, name);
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

std::string format_table(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
                         const core::Names* names) {
  std::string out;
  const auto rows = core::spoiler_cells(placement);
  if (names == nullptr) {
    append_table_line(out, headings());
    for (const core::SpoilerCells& cells : rows) {
      append_table_line(out, cells);
    }
    return out;
  }
  std::vector<std::array<std::string, 3>> named;
  std::vector<std::size_t> widths(kNameColumns.size());
  for (std::size_t n = 0; n < kNameColumns.size(); ++n) {
    widths[n] = kNameColumns[n].size();
  }
  for (int index = 0; index < engine::NUM_LOCATIONS; ++index) {
    named.push_back(name_cells(*names, placement[static_cast<std::size_t>(index)], index));
    for (std::size_t n = 0; n < kNameColumns.size(); ++n) {
      widths[n] = std::max(widths[n], characters(named.back()[n]));
    }
  }
  append_table_line(out, headings(), {kNameColumns.begin(), kNameColumns.end()}, widths);
  for (std::size_t index = 0; index < rows.size(); ++index) {
    append_table_line(out, rows[index], {named[index].begin(), named[index].end()}, widths);
  }
  return out;
}

std::string format_playthrough(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
                               const core::Names* names) {
  std::string out(core::kPlaythroughHeading);
  out.push_back('\n');
  for (const std::string& line : core::playthrough_lines(placement, names)) {
    out += line;
    out.push_back('\n');
  }
  return out;
}

std::string format_csv(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
                       const core::Names* names) {
  std::string out;
  const auto rows = core::spoiler_cells(placement);
  if (names == nullptr) {
    append_csv_line(out, headings());
    for (const core::SpoilerCells& cells : rows) {
      append_csv_line(out, cells);
    }
    return out;
  }
  append_csv_line(out, headings(), {kNameColumns.begin(), kNameColumns.end()});
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const std::array<std::string, 3> named =
        name_cells(*names, placement[index], static_cast<int>(index));
    append_csv_line(out, rows[index], {named.begin(), named.end()});
  }
  return out;
}

}  // namespace zidaza::spoiler
