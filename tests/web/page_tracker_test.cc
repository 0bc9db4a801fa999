#include "web/page_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/location_table.h"
#include "support/literal_rules.h"
#include "support/parsed_json.h"

namespace zidaza::web {
namespace {

using testing::Json;
using testing::parsed_json;

// The reachable sets are those of the requirement test as the rules state
// it, for each of the 16 sets of key items a player can hold.
TEST(TrackerReport, GivesTheReachableLocationsOfEveryHeldSet) {
  Json report = parsed_json(tracker_report());
  Json sets = Json::array();
  for (unsigned held = 0; held < 16; ++held) {
    sets.push_back(testing::literal_reachable(held));
  }
  EXPECT_EQ(report["keyItems"], Json::parse("[0,1,7,9]")) << report;
  EXPECT_EQ(report["reachable"], sets) << report;
}

// Each requirement as codes, the requirement text "0 7 9 or 0 1" as
// [[0,7,9],[0,1]] and "none" as one alternative of no codes.
TEST(TrackerReport, GivesEachLocationsGroupAndRequirementCodes) {
  Json report = parsed_json(tracker_report());
  Json& locations = report["locations"];
  // One object for each location, in index order, and none beyond.
  ASSERT_TRUE(locations.is_array()) << report;
  ASSERT_EQ(locations.size(), engine::NUM_LOCATIONS) << report;
  const std::pair<const char*, const char*> cases[] = {
      {R"({"index":0,"group":1,"requires":[[7]]})", "first location"},
      {R"({"index":1,"group":1,"requires":[[]]})", "needs nothing"},
      {R"({"index":9,"group":2,"requires":[[]]})", "first of group 2"},
      {R"({"index":13,"group":2,"requires":[[0,7,9],[0,1]]})", "an alternative"},
      {R"({"index":14,"group":2,"requires":[[7],[1]]})", "an alternative of one"},
      {R"({"index":26,"group":3,"requires":[[0]]})", "first of group 3"},
      {R"({"index":36,"group":4,"requires":[[0,9]]})", "last location"},
  };
  for (const auto& [object, what] : cases) {
    const Json expected = Json::parse(object);
    EXPECT_EQ(locations[expected["index"].get<std::size_t>()], expected) << what << ": " << report;
  }
  for (std::size_t i = 0; i < locations.size(); ++i) {
    EXPECT_EQ(locations[i]["index"], i) << report;
  }
  EXPECT_EQ(report["noRequirement"], "none") << "the word for none: " << report;
}

TEST(Hints, NameTheKeyItemsInPlaythroughOrderAndWhereEachLies) {
  const Hints given = hints(engine::starting_items);
  const std::vector<std::string> next = {
      "Next key item: 9, at locations 1, 9 (sphere 0).",
      "Next key item: 0, at location 3 (sphere 1).",
      "Next key item: 1, at location 19 (sphere 2).",
      "Next key item: 7, at location 4 (sphere 2).",
  };
  EXPECT_EQ(given.next, next);
  const std::vector<std::pair<engine::ItemCode, std::string>> where = {
      {0, "Key item 0 lies at location 3."},
      {1, "Key item 1 lies at location 19."},
      {7, "Key item 7 lies at locations 4, 13."},
      {9,
       "Key item 9 lies at locations 1, 6, 9, 10, 11, 12, 14, 15, 16, 17, 18, 23, 24, 25, 26, 28, "
       "30, 31, 32, 33, 35."},
  };
  ASSERT_EQ(given.where.size(), where.size());
  for (std::size_t i = 0; i < where.size(); ++i) {
    EXPECT_EQ(given.where[i].item, where[i].first) << i;
    EXPECT_EQ(given.where[i].text, where[i].second) << i;
  }
  // A key item that the layout lacks, and one that can never be collected:
  // the first lies nowhere, the second has no next hint.
  engine::Placement locked{};
  locked.fill(8);
  locked[1] = 9;
  locked[5] = 1;
  const Hints partial = hints(locked);
  EXPECT_EQ(partial.next, std::vector<std::string>{"Next key item: 9, at location 1 (sphere 0)."});
  EXPECT_EQ(partial.where[0].text, "Key item 0 lies nowhere in this layout.");
  EXPECT_EQ(partial.where[1].text, "Key item 1 lies at location 5.");

  core::JsonWriter writer(core::JsonSpacing::compact);
  write_hints(writer, partial);
  EXPECT_EQ(parsed_json(writer.text()), Json::parse(R"({
      "next": ["Next key item: 9, at location 1 (sphere 0)."],
      "nextId": "n",
      "where": [
        {"item": 0, "id": "k0", "text": "Key item 0 lies nowhere in this layout."},
        {"item": 1, "id": "k1", "text": "Key item 1 lies at location 5."},
        {"item": 7, "id": "k7", "text": "Key item 7 lies nowhere in this layout."},
        {"item": 9, "id": "k9", "text": "Key item 9 lies at location 1."}]})"))
      << writer.text();
}

}  // namespace
}  // namespace zidaza::web
