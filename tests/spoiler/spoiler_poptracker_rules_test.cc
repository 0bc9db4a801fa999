/*
 * Checks the tracker's access rules by evaluating them as the tracker would, for each set of held
 * key items, and comparing the locations reached with a literal reading of the requirements. A
 * second test pins the rule strings themselves for a few locations, including one without rules
 * and some with alternatives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/location_table.h"
#include "spoiler/spoiler_poptracker.h"
#include "support/literal_rules.h"

namespace zidaza::spoiler {
namespace {

// The tracker's reading of access rules: no rule, or some rule with every
// code in it held.
bool accessible(const std::vector<std::string>& rules, const std::vector<std::string>& held) {
  if (rules.empty()) {
    return true;
  }
  return std::any_of(rules.begin(), rules.end(), [&held](const std::string& rule) {
    std::size_t start = 0;
    while (start <= rule.size()) {
      // For the last code find returns npos, which min cuts to the rule's length; `start` then
      // passes the end and stops the loop. "k0,k9" gives the ranges 0 to 2 and 3 to 5.
      const std::size_t end = std::min(rule.find(',', start), rule.size());
      if (std::find(held.begin(), held.end(), rule.substr(start, end - start)) == held.end()) {
        return false;
      }
      start = end + 1;
    }
    return true;
  });
}

TEST(AccessRules, ReachWhatTheRequirementTestReachesForEveryHeldSet) {
  // Bit k stands for key_items[k], the numbering that literal_reachable must share; mask 5 holds
  // the first and third.
  for (unsigned mask = 0; mask < 16; ++mask) {
    std::vector<std::string> held;
    for (std::size_t k = 0; k < engine::NUM_KEY_ITEMS; ++k) {
      if ((mask >> k & 1U) != 0) {
        held.push_back(tracker_code(engine::key_items[k]));
      }
    }
    std::vector<int> reached;
    for (int loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
      if (accessible(access_rules(loc), held)) {
        reached.push_back(loc);
      }
    }
    EXPECT_EQ(reached, testing::literal_reachable(mask)) << "held set " << mask;
  }
}

TEST(AccessRules, AreTheRequirementRowsInTrackerCodes) {
  const std::pair<int, std::vector<std::string>> cases[] = {
      {0, {"k7"}},        {1, {}},         {5, {"k0,k1,k9"}}, {13, {"k0,k7,k9", "k0,k1"}},
      {14, {"k7", "k1"}}, {36, {"k0,k9"}},
  };
  for (const auto& [index, rules] : cases) {
    EXPECT_EQ(access_rules(index), rules) << index;
  }
}

}  // namespace
}  // namespace zidaza::spoiler
