#include "web/page_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/parsed_json.h"

namespace zidaza::web {
namespace {

using testing::has_members_in_order;
using testing::Json;
using testing::parsed_json;

// The box's filter gives the fields, says what they cannot show, and is
// refused at once when it cannot be read or when no seed passes it.
TEST(FilterForm, GivesTheFieldsOrWhyNoSearchStarts) {
  Json shown = parsed_json(filter_form_json(" 7@g03 , spheres>=4,attempts>=300"));
  EXPECT_EQ(shown["ok"], true) << shown;
  EXPECT_EQ(shown["filter"], "7@g3,spheres>=4,attempts>=300") << shown;
  // The rest, which the fields cannot show, follows them.
  EXPECT_TRUE(has_members_in_order(
      shown,
      Json{{"fields", Json::array({">=", "4", "7", "", "g3", "", ""})}, {"rest", "attempts>=300"}}))
      << shown;
  EXPECT_EQ(shown["unshown"], "The fields above cannot show attempts>=300: the filter keeps it.")
      << shown;

  Json impossible = parsed_json(filter_form_json("spheres=1"));
  EXPECT_TRUE(has_members_in_order(impossible, Json{{"ok", false}, {"readable", true}}))
      << impossible;
  EXPECT_EQ(impossible["error"],
            "no seed passes spheres=1: every seed has 3 to 5 spheres, with or without more "
            "upgrades")
      << impossible;

  Json unread = parsed_json(filter_form_json("7@x"));
  EXPECT_TRUE(has_members_in_order(unread, Json{{"ok", false}, {"readable", false}})) << unread;
  EXPECT_TRUE(unread["error"].is_string() &&
              unread["error"].get<std::string>().starts_with("cannot read the filter word \"7@x\""))
      << unread;
  EXPECT_EQ(unread["filter"], "") << unread;
}

// The sample counts the seeds that pass, as the census counts them: over
// seeds 1 to 67,108,864, spheres=5 passes 6.727 in 100 without more
// upgrades (docs/seed-finder.md); a thousand seeds fall near that.
TEST(SamplePasses, CountsTheSeedsThatPass) {
  const std::uint32_t passed = sample_passes("spheres=5", engine::MoreUpgrades::off, 1, 1000);
  EXPECT_GE(passed, 40U);
  EXPECT_LE(passed, 100U);
  EXPECT_EQ(sample_passes("spheres<=5", engine::MoreUpgrades::on, 4294967290U, 10), 10U);
  EXPECT_EQ(sample_passes("7@x", engine::MoreUpgrades::off, 1, 10), 0U);
}

// The estimate: the passes over every seed looked at, and the time to a
// match at the search's rate.
TEST(SearchProgress, GivesThePassRateSoFarAndTheTimeToAMatch) {
  EXPECT_EQ(search_progress("7@26", 0, 0, 4000, 260), "Searching for 7@26: 0 seeds looked at…");
  EXPECT_EQ(search_progress("7@26", 96000, 2, 4000, 100),
            "Searching for 7@26: 96,000 seeds looked at, 48,000 a second… So far 1 in 1,000 "
            "passes: a match in under a second on average.");
  EXPECT_EQ(search_progress("7@26,9@0,1@4,0@3", 1996000, 4, 4000, 2),
            "Searching for 7@26,9@0,1@4,0@3: 1,996,000 seeds looked at, 499,000 a second… So "
            "far 1 in 1,000,000 passes: a match in about 2 s on average.");
  EXPECT_EQ(search_progress("code=00000000", 1, 1, 4000, 0),
            "Searching for code=00000000: 1 seed looked at, 1 a second… None of 4,001 has passed "
            "so far: a match may take more than about 67 min.");
  EXPECT_EQ(search_progress("code=00000000", 8640000, 10, 0, 0),
            "Searching for code=00000000: 8,640,000 seeds looked at, 864,000 a second… None of "
            "8,640,000 has passed so far: a match may take more than about 10 s.");
}

}  // namespace
}  // namespace zidaza::web
