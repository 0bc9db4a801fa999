// The spoiler of a placement as text: an aligned table and the playthrough
// for people, and CSV for spreadsheets and scripts, with the same columns and
// cell texts.
#ifndef ZIDAZA_SPOILER_SPOILER_FORMAT_H
#define ZIDAZA_SPOILER_SPOILER_FORMAT_H

#include <span>
#include <string>

#include "engine/location_table.h"

namespace zidaza::spoiler {

// Returns the table of `placement`: a header line, then one line per
// location in index order, columns separated by blanks, numbers aligned to
// the right and texts to the left, and no blank at the end of a line.
std::string format_table(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement);

// Returns the playthrough of `placement`: a heading line, then the lines of
// core::playthrough_lines, each with a newline.
std::string format_playthrough(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement);

// Returns the CSV of `placement`: the header line
// "index,offset,group,item,mark,requires,sphere", then one line per location in
// index order. No cell holds a comma or a quote, so none is quoted.
std::string format_csv(std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement);

}  // namespace zidaza::spoiler

#endif  // ZIDAZA_SPOILER_SPOILER_FORMAT_H
