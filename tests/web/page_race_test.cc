/*
 * Checks what the page makes of pasted text, first as the form's seed, option, check code and
 * note, then as the sentence that compares a run with the pasted race line.
 */
#include "web/page_race.h"

#include <gtest/gtest.h>

#include <string>

#include "support/parsed_json.h"

namespace zidaza::web {
namespace {

using testing::Json;
using testing::parsed_json;

// A race line or a link pasted into the seed box gives the seed as the seed
// line shows it, and the option; anything else gives nothing.
TEST(Pasted, ReadsARaceLineOrALinkIntoTheForm) {
  struct Case {
    const char* text;
    const char* kind;
    const char* seed;
    bool more_upgrades;
    const char* code;
    const char* note;
  };
  // Seeds from 2147483648 up are shown less 4294967296: 3000000000 gives -1294967296. Blanks
  // around a race line are dropped and its code is put in capitals. A link with seed 0, or a race
  // line without its check code, counts as neither kind.
  const Case cases[] = {
      {"zidaza 42 u, check code 17A4A444", "race", "42", true, "17A4A444",
       "Race line read: seed 42, more upgrades ticked. Its check code 17A4A444 is compared after "
       "the run."},
      {" zidaza 4294967295, check code 0858e235 ", "race", "-1", false, "0858E235",
       "Race line read: seed -1, more upgrades unticked. Its check code 0858E235 is compared "
       "after the run."},
      {"#seed=42&u", "link", "42", true, "", "Link read: seed 42, more upgrades ticked."},
      {"http://localhost/zidaza.html#seed=3000000000&s", "link", "-1294967296", false, "",
       "Link read: seed -1294967296, more upgrades unticked."},
      {"#held=0.7", "none", "", false, "", ""},
      {"#seed=0&u", "none", "", false, "", ""},
      {"42", "none", "", false, "", ""},
      {"zidaza 42 u", "none", "", false, "", ""},
  };
  for (const Case& c : cases) {
    // Not const, since [] on a const Json needs the key to exist; here a missing member becomes
    // null and fails its comparison.
    Json json = parsed_json(pasted_json(c.text));
    EXPECT_EQ(json["kind"], c.kind) << json;
    EXPECT_EQ(json["seed"], c.seed) << json;
    EXPECT_EQ(json["moreUpgrades"], c.more_upgrades) << json;
    EXPECT_EQ(json["checkCode"], c.code) << json;
    EXPECT_EQ(json["note"], c.note) << json;
  }
}

TEST(RaceCheck, SaysWhetherTheRunIsTheRaceLinesLayout) {
  const std::string pasted = "zidaza 42 u, check code 17a4a444";
  EXPECT_EQ(race_check(pasted, "zidaza 42 u, check code 17A4A444"),
            "Check code 17A4A444 matches the race line: the same layout.");
  EXPECT_EQ(race_check(pasted, "zidaza 42 u, check code 0858E235"),
            "Check code 0858E235 does not match the race line's 17A4A444: not the same layout. "
            "Ask for the race line again.");
  // Seed and option are compared before the code: this run lacks the u, and the next one, of seed
  // 43, gets the same sentence even though its code equals the pasted one.
  EXPECT_EQ(race_check(pasted, "zidaza 42, check code 0858E235"),
            "This run is not the race line's seed 42 u: its check code was not compared.");
  EXPECT_EQ(race_check(pasted, "zidaza 43 u, check code 17A4A444"),
            "This run is not the race line's seed 42 u: its check code was not compared.");
  EXPECT_EQ(race_check("42", "zidaza 42 u, check code 17A4A444"), "");
}

}  // namespace
}  // namespace zidaza::web
