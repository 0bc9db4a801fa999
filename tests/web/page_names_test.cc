// The page's names: its report of labels read with a JSON library, the size
// refused before the bytes are read, and a run's report and hints with the
// names, against the pinned layout of seed 42.
#include "web/page_names.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/pinned_placements.h"
#include "web/page_hints.h"
#include "web/page_run.h"
#include "web/page_tracker.h"

namespace zidaza::web {
namespace {

using Json = nlohmann::json;

// Names one key item (7, with a note), one location (26) and one group (3), so that a test meets
// named labels and zidaza's numbered ones in the same document. The <b> in the location's name
// must come through unchanged.
core::Names some_names() {
  const core::Result<core::Names> reading = core::read_names(
      R"({"format": 1, "items": {"7": {"name": "Widget", "note": "lit"}},
          "locations": {"26": {"name": "Pool <b>"}}, "groups": {"3": {"name": "East"}}})");
  EXPECT_TRUE(reading.ok()) << reading.error();
  // If the reading fails, the EXPECT above records it and the caller goes on with empty names; an
  // ASSERT can't be used in a function that returns a value.
  return reading.value_or(core::Names{});
}

TEST(PageNames, ReportGivesEveryLabelWithZidazasWordsWhereNoneIsNamed) {
  const core::Names names = some_names();
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named);
    const std::string text = names_report(named ? &names : nullptr);
    // accept comes first because parse throws on text that is not JSON; here the test stops and
    // prints the text.
    ASSERT_TRUE(Json::accept(text)) << text;
    const Json report = Json::parse(text);
    EXPECT_EQ(report.at("ok"), true);
    EXPECT_EQ(report.at("error"), "");
    EXPECT_EQ(report.at("named"), named);
    const std::vector<int> codes = {0, 1, 7, 9};
    ASSERT_EQ(report.at("keyItems").size(), 4U);
    for (std::size_t k = 0; k < 4; ++k) {
      const Json& item = report.at("keyItems")[k];
      EXPECT_EQ(item.at("code"), codes[k]);
      // Of the four codes 7 is the one with a name, so at k = 2 the label is "Widget (7)" and the
      // note "lit"; code 9 stays "Key item 9" with an empty note, names or not.
      const bool lamp = named && codes[k] == 7;
      EXPECT_EQ(item.at("label"), lamp ? "Widget (7)" : "Key item " + std::to_string(codes[k]));
      EXPECT_EQ(item.at("note"), lamp ? "lit" : "");
    }
    ASSERT_EQ(report.at("locations").size(), 37U);
    for (std::size_t loc = 0; loc < 37; ++loc) {
      EXPECT_EQ(report.at("locations")[loc].at("index"), loc);
      EXPECT_EQ(report.at("locations")[loc].at("label"),
                named && loc == 26 ? "Pool <b> (26)" : "Location " + std::to_string(loc));
    }
    ASSERT_EQ(report.at("groups").size(), 4U);
    // Groups count from 1, so group 3 is at index 2.
    EXPECT_EQ(report.at("groups")[2].at("label"), named ? "East (3)" : "Group 3");
  }
  const Json refused = Json::parse(names_report(nullptr, "line 1: no"));
  EXPECT_EQ(refused.at("ok"), false);
  EXPECT_EQ(refused.at("error"), "line 1: no");
}

TEST(PageNames, AFileLargerThanTheBoundIsRefusedByItsSize) {
  // Of a large file the page hands in only the bound's bytes.
  const std::string start = "{\"format\": 1}";
  // The size is passed apart from the text, so these 13 bytes count as 262145, one more than the
  // bound, and are refused though the same text reads well with its own size in the next check.
  EXPECT_EQ(read_page_names(start, 262145).error(),
            "the file has 262145 bytes, more than the 262144 a names file may have");
  EXPECT_TRUE(read_page_names(start, start.size()).ok());
  // Within the bound the reader's own error comes through; 21 is the true length of this text.
  EXPECT_EQ(read_page_names("{\"format\": 1, \"x\": 1}", 21).error(),
            "line 1: unknown key \"x\" in the file (it takes \"format\", \"items\", \"locations\" "
            "and \"groups\")");
}

TEST(PageNames, HintsAndTheSpoilerOfARunShowTheNames) {
  const core::Names names = some_names();
  const engine::Placement& placement =
      testing::find_pinned(42, engine::MoreUpgrades::off)->placement;
  // Collected in rising order of location, since the hint must list them so, whether the placement
  // has one 7 or several.
  std::vector<std::string> sevens;
  for (std::size_t loc = 0; loc < 37; ++loc) {
    if (placement[loc] == 7) {
      sevens.push_back(loc == 26 ? "Pool <b> (26)" : "Location " + std::to_string(loc));
    }
  }
  ASSERT_FALSE(sevens.empty());
  std::string where = "Widget (7) lies at ";
  for (std::size_t i = 0; i < sevens.size(); ++i) {
    where += (i == 0 ? "" : ", ") + sevens[i];
  }
  const Hints named = hints(placement, &names);
  EXPECT_EQ(named.where[2].item, 7);
  EXPECT_EQ(named.where[2].text, where + ".");
  EXPECT_EQ(named.where[0].text.rfind("Key item 0 lies at Location ", 0), 0U)
      << named.where[0].text;
  // With names, an unnamed place reads "Location 5" with a capital, so a lower-case " location"
  // would show that the wording used without names got in.
  for (const std::string& next : named.next) {
    EXPECT_EQ(next.find(" location"), std::string::npos) << next;
  }

  std::vector<unsigned char> image(131088);
  PageSettings settings;
  settings.seed_text = "42";
  settings.random_seed = 5;
  settings.names = &names;
  const PageResult result = run_page(static_cast<std::int64_t>(image.size()), image, settings);
  ASSERT_TRUE(Json::accept(result.report));
  const Json report = Json::parse(result.report);
  ASSERT_EQ(report.at("ok"), true);
  std::vector<std::string> keys;
  for (const Json& column : report.at("columns")) {
    keys.push_back(column.at("name"));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"index", "offset", "group", "item", "mark", "requires",
                                            "sphere", "location_name", "group_name", "item_name"}));
  // The name columns hold the bare name, without the "(26)" of the labels, as the index has a
  // column of its own. Location 26 lies in group 3, hence East.
  const Json& row = report.at("rows")[26];
  EXPECT_EQ(row.at("index"), 26);
  EXPECT_EQ(row.at("location_name"), "Pool <b>");
  EXPECT_EQ(row.at("group_name"), "East");
  for (const Json& hint : report.at("hints").at("where")) {
    if (hint.at("item") == 7) {
      EXPECT_EQ(hint.at("text"), where + ".");
    }
  }
  const Json spoiler = Json::parse(result.spoiler_json);
  EXPECT_EQ(spoiler.at("locations")[26].at("names").at("location").at("name"), "Pool <b>");

  // Without names, the report is the one the page always gave.
  settings.names = nullptr;
  // A run writes its placement into the image it is given, so the second run gets a fresh one.
  std::vector<unsigned char> again(131088);
  const Json plain =
      Json::parse(run_page(static_cast<std::int64_t>(again.size()), again, settings).report);
  EXPECT_EQ(plain.at("columns").size(), 7U);
  EXPECT_FALSE(plain.at("rows")[26].contains("location_name"));
}

// The Hints panel is made anew from the board each time, so names held
// name its key items and locations at once; without names it keeps
// zidaza's numbers. The layout of 42 u gives key item 7 at location 26
// first, in sphere 1, and its other copy at location 5.
TEST(PageNames, HintPanelNamesWhatTheNamesName) {
  const core::Names names = some_names();
  // The last list holds the hints taken, in order: "n7" gives the next-key-item line for 7 and
  // "k9" the line on where 9 lies. The 7 in the first list makes its label "You hold ..."; the
  // board below leaves it out, so with "k7" the label ends in "told below".
  const Board board{"seed=42&u", {7}, {}, {"n7", "k9"}};
  const Board told{"seed=42&u", {}, {}, {"k7"}};
  struct Case {
    const core::Names* names;
    const char* next7;
    const char* held7;
    const char* told7;
    const char* where7;
  };
  const Case cases[] = {
      {nullptr, "Next key item: 7, at location 26 (sphere 1).", "You hold key item 7",
       "Key item 7: told below", "Key item 7 lies at locations 5, 26."},
      {&names, "Next key item: Widget (7), at Pool <b> (26) (sphere 1).", "You hold Widget (7)",
       "Widget (7): told below", "Widget (7) lies at Location 5, Pool <b> (26)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names == nullptr ? "without names" : "with names");
    const std::string text = run_hint_panel_json(board, c.names);
    ASSERT_TRUE(Json::accept(text)) << text;
    const Json panel = Json::parse(text);
    ASSERT_EQ(panel.at("taken").size(), 2U);
    EXPECT_EQ(panel.at("taken")[0], c.next7);
    // Just the start is compared: it shows the first location of key item 9 and the wording,
    // "locations 4" without names or "Location 4" with them.
    const std::string where9 = panel.at("taken")[1];
    EXPECT_EQ(where9.rfind(c.names == nullptr ? "Key item 9 lies at locations 4, "
                                              : "Key item 9 lies at Location 4, ",
                           0),
              0U)
        << where9;
    ASSERT_EQ(panel.at("where").size(), 4U);
    EXPECT_EQ(panel.at("where")[2].at("item"), 7);
    EXPECT_EQ(panel.at("where")[2].at("label"), c.held7);
    const Json told_panel = Json::parse(run_hint_panel_json(told, c.names));
    EXPECT_EQ(told_panel.at("where")[2].at("label"), c.told7);
    EXPECT_EQ(told_panel.at("taken")[0], c.where7);
  }
}

}  // namespace
}  // namespace zidaza::web
