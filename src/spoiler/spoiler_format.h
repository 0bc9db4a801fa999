// The spoiler of a placement as text: an aligned table and the playthrough
// for people, and CSV for spreadsheets and scripts, with the same columns and
// cell texts.
#ifndef ZIDAZA_SPOILER_SPOILER_FORMAT_H
#define ZIDAZA_SPOILER_SPOILER_FORMAT_H

#include <span>
#include <string>

#include "core/names.h"
#include "engine/location_table.h"

namespace zidaza::spoiler {

// Returns the table of `placement`: a header line, then one line per
// location in index order, columns separated by blanks, numbers aligned to
// the right and texts to the left, and no blank at the end of a line. With
// `names`, three columns follow: "location_name", "group_name" and
// "item_name" (core::location_name and the others), aligned by characters.
std::string format_table(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
                         const core::Names* names = nullptr);

// Returns the playthrough of `placement`: a heading line, then the lines of
// core::playthrough_lines (with `names`), each with a newline.
std::string format_playthrough(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
                               const core::Names* names = nullptr);

// Returns the CSV of `placement`: the header line
// "index,offset,group,item,mark,requires,sphere", then one line per location in
// index order. No cell holds a comma or a quote, so none is quoted. With
// `names`, the columns of format_table's names follow, a cell that holds a
// comma or a quote quoted as RFC 4180 quotes it.
std::string format_csv(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
                       const core::Names* names = nullptr);

}  // namespace zidaza::spoiler

#endif  // ZIDAZA_SPOILER_SPOILER_FORMAT_H
