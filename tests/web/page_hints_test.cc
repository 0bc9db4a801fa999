#include "web/page_hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/placement.h"

namespace zidaza::web {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The hints of 42 u, whose playthrough zidaza-spoiler prints as "Sphere 0:
// 0 at 1", "Sphere 1: 7 at 26; 9 at 7, 10", "Sphere 2: 1 at 18, 23", and
// whose key item 9 lies at ten locations.
constexpr const char* kNext0 = "Next key item: 0, at location 1 (sphere 0).";
constexpr const char* kNext7 = "Next key item: 7, at location 26 (sphere 1).";
constexpr const char* kNext9 = "Next key item: 9, at locations 7, 10 (sphere 1).";
constexpr const char* kNext1 = "Next key item: 1, at locations 18, 23 (sphere 2).";
constexpr const char* kWhere9 =
    "Key item 9 lies at locations 4, 7, 10, 14, 15, 21, 22, 24, 28, 29.";

std::string panel(std::vector<int> held, std::vector<std::string> hints) {
  return run_hint_panel_json(Board{"seed=42&u", std::move(held), {}, std::move(hints)});
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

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
    const std::string json = panel(c.held, c.hints);
    const std::string want = c.next == nullptr ? "\"next\": null" : "\"next\": " + quoted(c.next);
    EXPECT_TRUE(contains(json, want)) << want << " in " << json;
  }
}

TEST(HintPanel, SaysWhyNoNextKeyItemIsLeft) {
  EXPECT_TRUE(
      contains(panel({0, 1, 7, 9}, {}), "\"nextLabel\": \"No next key item: you hold them all\""));
  EXPECT_TRUE(contains(panel({0, 7}, {"n9", "n1"}),
                       "\"nextLabel\": \"No next key item: the rest are named below\""));
  EXPECT_TRUE(contains(panel({0}, {}), "\"nextLabel\": \"Next key item\""));
}

// Each hint taken says what it said when it was taken, in the order
// taken; the count is theirs.
TEST(HintPanel, GivesTheTextOfEveryHintTaken) {
  const std::string json = panel({0, 1, 7, 9}, {"n7", "k9", "n1"});
  const std::string list = "\"taken\": [\n    " + quoted(kNext7) + ",\n    " + quoted(kWhere9) +
                           ",\n    " + quoted(kNext1) + "\n  ]";
  EXPECT_TRUE(contains(json, list)) << json;
  const std::string earlier = panel({}, {"n", "n", "n", "n"});
  EXPECT_TRUE(contains(earlier, quoted(kNext0) + ",\n    " + quoted(kNext7) + ",\n    " +
                                    quoted(kNext9) + ",\n    " + quoted(kNext1)))
      << earlier;
}

// Where a key item lies is not asked of one held, nor asked twice.
TEST(HintPanel, ClosesTheWhereHintOfAKeyItemHeldOrTold) {
  const std::string json = panel({7}, {"k9", "n0"});
  EXPECT_TRUE(contains(json,
                       "\"item\": 7,\n      \"id\": \"k7\",\n      \"open\": false,\n"
                       "      \"label\": \"You hold key item 7\""))
      << json;
  EXPECT_TRUE(contains(json,
                       "\"item\": 9,\n      \"id\": \"k9\",\n      \"open\": false,\n"
                       "      \"label\": \"Key item 9: told below\""))
      << json;
  // Named by a next hint, 0's other copies may still be asked for.
  EXPECT_TRUE(contains(json,
                       "\"item\": 0,\n      \"id\": \"k0\",\n      \"open\": true,\n"
                       "      \"label\": \"Where does it lie?\""))
      << json;
}

TEST(HintPanel, NeedsARun) {
  EXPECT_EQ(run_hint_panel_json(Board{"", {0}, {}, {"n0"}}), "");
  EXPECT_EQ(run_hint_panel_json(Board{"seed=0", {}, {}, {}}), "");
}

}  // namespace
}  // namespace zidaza::web
