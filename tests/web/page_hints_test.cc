#include "web/page_hints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/placement.h"
#include "support/parsed_json.h"

namespace zidaza::web {
namespace {

using testing::has_members_in_order;
using testing::Json;
using testing::parsed_json;

// The hints of 42 u, whose playthrough zidaza-spoiler prints as "Sphere 0:
// 0 at 1", "Sphere 1: 7 at 26; 9 at 7, 10", "Sphere 2: 1 at 18, 23", and
// whose key item 9 lies at ten locations.
constexpr const char* kNext0 = "Next key item: 0, at location 1 (sphere 0).";
constexpr const char* kNext7 = "Next key item: 7, at location 26 (sphere 1).";
constexpr const char* kNext9 = "Next key item: 9, at locations 7, 10 (sphere 1).";
constexpr const char* kNext1 = "Next key item: 1, at locations 18, 23 (sphere 2).";
constexpr const char* kWhere9 =
    "Key item 9 lies at locations 4, 7, 10, 14, 15, 21, 22, 24, 28, 29.";

Json panel(std::vector<int> held, std::vector<std::string> hints) {
  return parsed_json(
      run_hint_panel_json(Board{"seed=42&u", std::move(held), {}, std::move(hints)}));
}

// Whether some entry of the panel's where list has `members`, one after
// another.
bool where_lists(const Json& json, const Json& members) {
  const auto where = json.find("where");
  return where != json.end() && where->is_array() &&
         std::any_of(where->begin(), where->end(),
                     [&](const Json& entry) { return has_members_in_order(entry, members); });
}

// The next key item is the first, in playthrough order, that the board
// does not hold and that no hint has named; a board that holds the first
// three key items is told of the fourth at its first press.
TEST(HintPanel, NamesTheFirstKeyItemTheBoardLacks) {
  struct Case {
    std::vector<int> held;
    std::vector<std::string> hints;
    const char* next;  // the next hint's id, nullptr for none
  };
  const Case cases[] = {
      {{}, {}, "n0"},
      {{0}, {}, "n7"},
      {{0, 7, 9}, {}, "n1"},
      {{9}, {}, "n0"},
      {{}, {"n0"}, "n7"},
      {{0}, {"n7", "n9"}, "n1"},
      {{0, 7}, {"k9"}, "n1"},
      {{}, {"k7", "k0"}, "n9"},
      {{0, 7, 9}, {"n1"}, nullptr},
      {{0, 1, 7, 9}, {}, nullptr},
      // An earlier page's "n": the n-th press named the n-th key item.
      {{}, {"n", "n"}, "n9"},
  };
  for (const Case& c : cases) {
    Json json = panel(c.held, c.hints);
    const Json want = c.next == nullptr ? Json(nullptr) : Json(c.next);
    EXPECT_TRUE(json.contains("next")) << json;
    EXPECT_EQ(json["next"], want) << json;
  }
}

TEST(HintPanel, SaysWhyNoNextKeyItemIsLeft) {
  EXPECT_EQ(panel({0, 1, 7, 9}, {})["nextLabel"], "No next key item: you hold them all");
  EXPECT_EQ(panel({0, 7}, {"n9", "n1"})["nextLabel"], "No next key item: the rest are named below");
  EXPECT_EQ(panel({0}, {})["nextLabel"], "Next key item");
}

// Each hint taken says what it said when it was taken, in the order
// taken; the count is theirs.
TEST(HintPanel, GivesTheTextOfEveryHintTaken) {
  Json json = panel({0, 1, 7, 9}, {"n7", "k9", "n1"});
  EXPECT_EQ(json["taken"], Json::array({kNext7, kWhere9, kNext1})) << json;
  Json earlier = panel({}, {"n", "n", "n", "n"});
  EXPECT_EQ(earlier["taken"], Json::array({kNext0, kNext7, kNext9, kNext1})) << earlier;
}

// Where a key item lies is not asked of one held, nor asked twice.
TEST(HintPanel, ClosesTheWhereHintOfAKeyItemHeldOrTold) {
  const Json json = panel({7}, {"k9", "n0"});
  EXPECT_TRUE(where_lists(
      json, Json{{"item", 7}, {"id", "k7"}, {"open", false}, {"label", "You hold key item 7"}}))
      << json;
  EXPECT_TRUE(where_lists(
      json, Json{{"item", 9}, {"id", "k9"}, {"open", false}, {"label", "Key item 9: told below"}}))
      << json;
  // Named by a next hint, 0's other copies may still be asked for.
  EXPECT_TRUE(where_lists(
      json, Json{{"item", 0}, {"id", "k0"}, {"open", true}, {"label", "Where does it lie?"}}))
      << json;
}

TEST(HintPanel, NeedsARun) {
  EXPECT_EQ(run_hint_panel_json(Board{"", {0}, {}, {"n0"}}), "");
  EXPECT_EQ(run_hint_panel_json(Board{"seed=0", {}, {}, {}}), "");
}

}  // namespace
}  // namespace zidaza::web
