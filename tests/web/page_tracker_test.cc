#include "web/page_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/location_table.h"
#include "support/literal_rules.h"

namespace zidaza::web {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string json_numbers(const std::vector<int>& numbers) {
  std::string json = "[";
  for (const int number : numbers) {
    json += (json.size() > 1 ? "," : "") + std::to_string(number);
  }
  return json + "]";
}

// The reachable sets are those of the requirement test as the rules state
// it, for each of the 16 sets of key items a player can hold.
TEST(TrackerReport, GivesTheReachableLocationsOfEveryHeldSet) {
  const std::string report = tracker_report();
  std::string sets;
  for (unsigned held = 0; held < 16; ++held) {
    sets += (held == 0 ? "" : ",") + json_numbers(testing::literal_reachable(held));
  }
  EXPECT_TRUE(contains(report, "{\"keyItems\":[0,1,7,9],")) << report;
  EXPECT_TRUE(contains(report, ",\"reachable\":[" + sets + "]}")) << report;
}

// Each requirement as codes, the requirement text "0 7 9 or 0 1" as
// [[0,7,9],[0,1]] and "none" as one alternative of no codes.
TEST(TrackerReport, GivesEachLocationsGroupAndRequirementCodes) {
  const std::string report = tracker_report();
  const std::pair<const char*, const char*> cases[] = {
      {"{\"index\":0,\"group\":1,\"requires\":[[7]]}", "first location"},
      {"{\"index\":1,\"group\":1,\"requires\":[[]]}", "needs nothing"},
      {"{\"index\":9,\"group\":2,\"requires\":[[]]}", "first of group 2"},
      {"{\"index\":13,\"group\":2,\"requires\":[[0,7,9],[0,1]]}", "an alternative"},
      {"{\"index\":14,\"group\":2,\"requires\":[[7],[1]]}", "an alternative of one"},
      {"{\"index\":26,\"group\":3,\"requires\":[[0]]}", "first of group 3"},
      {"{\"index\":36,\"group\":4,\"requires\":[[0,9]]}]", "last location"},
      {"],\"noRequirement\":\"none\",\"reachable\":", "the word for none"},
  };
  for (const auto& [part, what] : cases) {
    EXPECT_TRUE(contains(report, part)) << what << ": " << report;
  }
  EXPECT_FALSE(contains(report, "\"index\":37")) << report;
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
  const std::string json = writer.text();
  EXPECT_EQ(json,
            "{\"next\":[\"Next key item: 9, at location 1 (sphere 0).\"],\"nextId\":\"n\","
            "\"where\":["
            "{\"item\":0,\"id\":\"k0\",\"text\":\"Key item 0 lies nowhere in this layout.\"},"
            "{\"item\":1,\"id\":\"k1\",\"text\":\"Key item 1 lies at location 5.\"},"
            "{\"item\":7,\"id\":\"k7\",\"text\":\"Key item 7 lies nowhere in this layout.\"},"
            "{\"item\":9,\"id\":\"k9\",\"text\":\"Key item 9 lies at location 1.\"}]}");
}

}  // namespace
}  // namespace zidaza::web
