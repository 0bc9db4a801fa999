/*
 * Pins the text that format_table and format_csv give for the starting items: chosen lines are
 * compared in full, then every line is held to a general rule. Both tests split the text with
 * lines_of and expect a header first, so location n stands in lines[n + 1]. The CSV test takes up
 * locations 0, 13 and 36 again, so the two forms must agree there cell for cell.
 */
#include "spoiler/spoiler_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/location_table.h"

namespace zidaza::spoiler {
namespace {

// A final newline gives no empty last line, so the result is the same with or without one; the
// table test checks for it separately.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

TEST(FormatTable, AlignsEveryColumn) {
  const std::string table = format_table(engine::starting_items);
  ASSERT_EQ(table.back(), '\n');
  const auto lines = lines_of(table);
  ASSERT_EQ(lines.size(), 1U + engine::NUM_LOCATIONS);
  EXPECT_EQ(lines[0], "index  offset   group  item  mark     requires      sphere");
  EXPECT_EQ(lines[1], "    0  0x6446       1     8           7                  3");
  EXPECT_EQ(lines[2], "    1  0x6432       1     9  missile  none               0");
  EXPECT_EQ(lines[14], "   13  0xA318       2     7  key      0 7 9 or 0 1       3");
  EXPECT_EQ(lines[31], "   30  0x1624C      3     9  missile  0                  2");
  EXPECT_EQ(lines[37], "   36  0x122C4      4     8           0 9                2");
  for (const std::string& line : lines) {
    EXPECT_NE(line.back(), ' ') << line;
    // The requirement column starts at the same place on every line.
    EXPECT_GE(line.size(), 39U) << line;
    EXPECT_NE(line[38], ' ') << line;
    EXPECT_EQ(line.substr(36, 2), "  ") << line;
  }
}

TEST(FormatCsv, HoldsTheSameCellsAsTheTable) {
  const auto lines = lines_of(format_csv(engine::starting_items));
  ASSERT_EQ(lines.size(), 1U + engine::NUM_LOCATIONS);
  EXPECT_EQ(lines[0], "index,offset,group,item,mark,requires,sphere");
  EXPECT_EQ(lines[1], "0,0x6446,1,8,,7,3");
  EXPECT_EQ(lines[4], "3,0x640F,1,0,key,9,1");
  EXPECT_EQ(lines[14], "13,0xA318,2,7,key,0 7 9 or 0 1,3");
  EXPECT_EQ(lines[37], "36,0x122C4,4,8,,0 9,2");
  for (const std::string& line : lines) {
    // Seven cells need six commas; requirements are joined by spaces, so no cell has to be quoted.
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 6) << line;
    EXPECT_EQ(line.find('"'), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace zidaza::spoiler
