/*
 * Follows a seed filter from text to verdict: composed out of form fields, read into conditions,
 * written back in canonical words, refused with a pointed message, and evaluated against
 * placements. The tests largely walk tables of cases and label a failure with the case at hand.
 * One helper turns a text into its canonical form or its refusal, another reads a filter and
 * applies it at once. Sphere answers are also compared with a separate literal playthrough, and
 * form fields are checked both ways, from filter to fields and back.
 */
#include "core/seed_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/glibc_random.h"
#include "engine/location_table.h"
#include "engine/placement.h"
#include "engine/playthrough.h"
#include "support/literal_rules.h"
#include "support/pinned_placements.h"

namespace zidaza::core {
namespace {

// A refusal comes back as text too, so a comparison that expected canonical words fails with the
// reader's reason in its output instead of dereferencing a reading that holds no filter.
std::string canonical(std::string_view text) {
  const FilterReading reading = read_filter(text);
  return reading.ok() ? filter_text(*reading) : "refused: " + reading.error().why;
}

TEST(ComposeFilter, WritesEachGivenConditionAsTheGrammarReadsIt) {
  struct Case {
    const char* what;
    FilterFields fields;
    const char* text;
    const char* canonical;  // as read_filter reads the text; nullptr: no filter to read
  };
  // The braces fill FilterFields in this order: comparison, sphere count, item, whether it is
  // negated, where, key item, and that key item's sphere. So {nullopt, "", "9", true, "g1", "",
  // ""} becomes "!9@g1".
  const Case cases[] = {
      {"nothing given", {}, "", nullptr},
      {"spheres at least",
       {Comparison::at_least, "4", "", false, "", "", ""},
       "spheres>=4",
       "spheres>=4"},
      {"spheres at most",
       {Comparison::at_most, "3", "", false, "", "", ""},
       "spheres<=3",
       "spheres<=3"},
      {"a number without a comparison is exact",
       {std::nullopt, "5", "", false, "", "", ""},
       "spheres=5",
       "spheres=5"},
      {"an item at a location", {std::nullopt, "", "7", false, "26", "", ""}, "7@26", "7@26"},
      {"an item not in a group", {std::nullopt, "", "9", true, "g1", "", ""}, "!9@g1", "!9@g1"},
      {"a key item's sphere", {std::nullopt, "", "", false, "", "0", "2"}, "0:s2", "0:s2"},
      {"all three, in order",
       {Comparison::equal, "4", "1", false, "g3", "7", "1"},
       "spheres=4,1@g3,7:s1",
       "spheres=4,1@g3,7:s1"},
  };
  for (const Case& c : cases) {
    const std::string text = compose_filter(c.fields);
    EXPECT_EQ(text, c.text) << c.what;
    if (c.canonical != nullptr) {
      EXPECT_EQ(canonical(text), c.canonical) << c.what;
    }
  }
  // A half-given condition is still written, for read_filter to point at.
  const std::string half = compose_filter({Comparison::at_least, "", "", false, "g2", "", "3"});
  // Each condition with something in it leaves its word, with the missing part simply left out.
  // The refusal then covers the first of them, "spheres>=", at offset 0 with 7 + 2 = 9 characters.
  EXPECT_EQ(half, "spheres>=,@g2,:s3");
  const FilterReading reading = read_filter(half);
  ASSERT_FALSE(reading.ok());
  EXPECT_EQ(reading.error().at, 0U);
  EXPECT_EQ(reading.error().length, 9U);
}

// The canonical form drops leading zeros from numbers, so "07@036" becomes "7@36", but a check
// code keeps its eight digits and only gains upper case. Repeated conditions are kept.
TEST(SeedFilter, ReadsEveryConditionIntoItsOwnWords) {
  struct Case {
    const char* text;
    const char* canonical;
  };
  const Case cases[] = {
      {"spheres=5", "spheres=5"},
      {"spheres>=4", "spheres>=4"},
      {"spheres<=0", "spheres<=0"},
      {"attempts>=300", "attempts>=300"},
      {"attempts=0001", "attempts=1"},
      {"7@26", "7@26"},
      {"07@036", "7@36"},
      {"7@g3", "7@g3"},
      {"!9@4", "!9@4"},
      {"!9@g04", "!9@g4"},
      {"0:s2", "0:s2"},
      {"9:s0", "9:s0"},
      {"!spheres=3", "!spheres=3"},
      {"code=17a4a444", "code=17A4A444"},
      {"code=0000000F", "code=0000000F"},
      // Blanks around a condition go; the order stays as written.
      {" spheres>=4 ,\t7@26,0:s2 ", "spheres>=4,7@26,0:s2"},
      {"0:s2,spheres=5,0:s2", "0:s2,spheres=5,0:s2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(canonical(c.text), c.canonical) << c.text;
    // The filter's own words read as the same filter.
    EXPECT_EQ(canonical(canonical(c.text)), c.canonical) << c.text;
  }
}

// Every front end shows these texts as they are, so each is written out
// whole here.
constexpr const char* kLocationWhy = "a location is a number from 0 to 36, or a group g1 to g4";
constexpr const char* kGroupWhy = "a group is written g and a number from 1 to 4";
constexpr const char* kKeySphereWhy = "a key item's sphere is written :s and a number from 0 to 4";
// Covers a wrong comparison, a missing number and trailing characters alike, as in "spheres>5",
// "spheres=" and "spheres=5x". A well-formed number above 5 gets the text that names the limit
// instead.
constexpr const char* kSpheresWhy = "spheres is followed by =, >= or <= and a whole number";
constexpr const char* kCodeWhy =
    "code is followed by = and the eight hexadecimal digits of a check code";
constexpr const char* kKindsWhy =
    "a condition is spheres=N (or >=, <=), attempts=N (or >=, <=), C@L (item C at location L), "
    "C@gG (item C in group G), K:sS (key item K first available in sphere S) or code=X, each "
    "of them may follow !";
constexpr const char* kEmptyWhy =
    "an empty condition; a condition is spheres=N (or >=, <=), attempts=N (or >=, <=), C@L "
    "(item C at location L), C@gG (item C in group G), K:sS (key item K first available in "
    "sphere S) or code=X, each of them may follow !";

TEST(SeedFilter, RefusesAWordItCannotReadAndSaysWhichAndWhy) {
  struct Case {
    const char* text;
    // Offset into the whole filter text, not into the word. In "spheres=5,  bad  ,7@1" the comma
    // is at 9 and two blanks follow, so the word starts at 12.
    std::size_t at;
    // Counts the word without the blanks around it but with its "!". It is 0 for an empty
    // condition, whose offset lies after skipped blanks: "spheres=5, " gives 11, the end of the
    // text.
    std::size_t length;
    const char* why;
  };
  // The large numbers catch wrapping: cut to 32 bits, 4294967296 is 0 and 4294967297 is 1, so
  // "7@4294967296" and "7@g4294967297" would pass for location 0 and group 1. 2147483648 is one
  // above the limit for attempts.
  const Case cases[] = {
      {"spheres=5,7@x", 10, 3, kLocationWhy},
      {"7@37", 0, 4, kLocationWhy},
      {"7@26x", 0, 5, kLocationWhy},
      {"7@", 0, 2, kLocationWhy},
      {"7@-1", 0, 4, kLocationWhy},
      {"7@g0", 0, 4, kGroupWhy},
      {"7@g5", 0, 4, kGroupWhy},
      {"4@3", 0, 3, "no location ever holds item code 4; the codes are 0, 1, 2, 3, 5, 6, 7, 8, 9"},
      {"256@3", 0, 5,
       "no location ever holds item code 256; the codes are 0, 1, 2, 3, 5, 6, 7, 8, 9"},
      {"2:s1", 0, 4, "item code 2 is no key item; the key items are 0, 1, 7, 9"},
      {"0:s5", 0, 4, kKeySphereWhy},
      {"0:2", 0, 3, kKeySphereWhy},
      {"spheres=6", 0, 9, "spheres can be at most 5"},
      {"spheres>5", 0, 9, kSpheresWhy},
      {"spheres=", 0, 8, kSpheresWhy},
      {"spheres=5x", 0, 10, kSpheresWhy},
      {"attempts>=2147483648", 0, 20, "attempts can be at most 2147483647"},
      // Numbers too large for any limit are out of range, not missing.
      {"attempts>=99999999999", 0, 21, "attempts can be at most 2147483647"},
      {"spheres=4294967296", 0, 18, "spheres can be at most 5"},
      {"spheres<=99999999999999999999999", 0, 32, "spheres can be at most 5"},
      {"99999999999@3", 0, 13,
       "no location ever holds item code 99999999999; the codes are 0, 1, 2, 3, 5, 6, 7, 8, 9"},
      {"0099@3", 0, 6,
       "no location ever holds item code 99; the codes are 0, 1, 2, 3, 5, 6, 7, 8, 9"},
      {"7@4294967296", 0, 12, kLocationWhy},
      {"7@g4294967297", 0, 13, kGroupWhy},
      {"0:s4294967296", 0, 13, kKeySphereWhy},
      {"code=17A4A44", 0, 12, kCodeWhy},
      {"code=17A4A444G", 0, 14, kCodeWhy},
      {"code=17A4A4440", 0, 14, kCodeWhy},
      {"code=017A4A444", 0, 14, kCodeWhy},
      {"code 17A4A444", 0, 13, kCodeWhy},
      {"sphere=3", 0, 8, kKindsWhy},
      {"!", 0, 1, kKindsWhy},
      {"!!9@4", 0, 5, kKindsWhy},
      {"", 0, 0, kEmptyWhy},
      {"spheres=5,,7@1", 10, 0, kEmptyWhy},
      {"spheres=5, ", 11, 0, kEmptyWhy},
      {"spheres=5,  bad  ,7@1", 12, 3, kKindsWhy},
  };
  for (const Case& c : cases) {
    const FilterReading reading = read_filter(c.text);
    ASSERT_FALSE(reading.ok()) << c.text;
    EXPECT_EQ(reading.error().at, c.at) << c.text;
    EXPECT_EQ(reading.error().length, c.length) << c.text;
    EXPECT_EQ(reading.error().why, c.why) << c.text;
  }
}

TEST(SeedFilter, MessagePointsAtTheWord) {
  const std::string text = "spheres=5, 7@x,0:s1";
  const FilterReading reading = read_filter(text);
  ASSERT_FALSE(reading.ok());
  // The word starts at offset 11, after nine characters, a comma and a blank. With the two columns
  // of indent, 13 blanks precede the carets, one caret for each of the word's three characters.
  EXPECT_EQ(filter_error_message(text, reading.error()),
            "cannot read the filter word \"7@x\": a location is a number from 0 to 36, or a "
            "group g1 to g4\n"
            "  spheres=5, 7@x,0:s1\n"
            "             ^^^");
  // An empty word is pointed at by one caret.
  const FilterReading empty = read_filter("7@1,");
  ASSERT_FALSE(empty.ok());
  EXPECT_TRUE(filter_error_message("7@1,", empty.error()).ends_with("\n  7@1,\n      ^"));
  // Control characters are shown escaped, so that a carriage return or an
  // escape cannot rewrite the terminal's line; the carets stand under the
  // characters as shown, a UTF-8 character taking one column.
  struct Case {
    std::string text;
    std::string expected;
  };
  // Tabs around a word are trimmed, but a carriage return or newline belongs to it. Carets count
  // columns as shown: in "\t7@1,\tbad\t" the escaped tabs take two each, so "bad" follows 2 + 2 +
  // 4 + 2 = 10 columns, and "\r\x1b[2Kbad" needs 2 + 4 + 3 + 3 = 12 carets.
  const Case cases[] = {
      {"7@1,\r\x1b[2Kbad", "cannot read the filter word \"\\r\\x1B[2Kbad\": a condition is"},
      {"7@1,\r\x1b[2Kbad", "\n  7@1,\\r\\x1B[2Kbad\n      ^^^^^^^^^^^^"},
      {"\t7@1,\tbad\t", "\n  \\t7@1,\\tbad\\t\n          ^^^"},
      {"spheres=5,7@\xc3\xa9t\xc3\xa9", "\n  spheres=5,7@\xc3\xa9t\xc3\xa9\n            ^^^^^"},
      {"spheres=5,\xc3\xa9", "cannot read the filter word \"\xc3\xa9\""},
      {"spheres=5,\xc3\xa9", "\n  spheres=5,\xc3\xa9\n            ^"},
      {"\xe2\x82\xac,7@\xe2\x82\xac", "\n  \xe2\x82\xac,7@\xe2\x82\xac\n  ^"},
      // A byte that starts no UTF-8 character, and a Latin-1 control.
      {"\xff,7@x", "\n  \\xFF,7@x\n  ^^^^"},
      {"\xc2\x9b"
       "31m,7@x",
       "\n  \\xC2\\x9B31m,7@x\n  ^^^^^^^^^^^"},
      {"7@1,\n", "\n  7@1,\\n\n      ^^"},
      // Sequences of UTF-8's shape that are no character: a longer form of
      // a control character, a surrogate, a code past U+10FFFF.
      {"\xe0\x80\x90,7@x", "\n  \\xE0\\x80\\x90,7@x\n  ^^^^^^^^^^^^"},
      {"\xed\xa0\x80,7@x", "\n  \\xED\\xA0\\x80,7@x\n  ^^^^^^^^^^^^"},
      {"\xf4\x90\x80\x80,7@x", "\n  \\xF4\\x90\\x80\\x80,7@x\n  ^^^^^^^^^^^^^^^^"},
  };
  for (const Case& c : cases) {
    const FilterReading refused = read_filter(c.text);
    ASSERT_FALSE(refused.ok()) << c.text;
    const std::string message = filter_error_message(c.text, refused.error());
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.text << ":\n" << message;
    // An expectation that opens with a newline holds the echoed filter and its carets, so it must
    // be the end of the message; the others are pieces of the first line.
    if (c.expected.starts_with("\n")) {
      EXPECT_TRUE(message.ends_with(c.expected)) << c.text << ":\n" << message;
    }
    for (const char ch : message) {
      // The cast matters where char is signed: the bytes of a UTF-8 character, such as 0xC3, would
      // otherwise be negative and count as control characters.
      EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << message;
    }
  }
}

// 8 is no key item and opens no location, so a test adds just the items it is about and knows what
// can be reached.
engine::Placement all_eights() {
  engine::Placement placement{};
  placement.fill(8);
  return placement;
}

// A filter that does not read is recorded as a failure and also yields false, so a case that
// expects false cannot hide a misspelt filter.
bool passes(std::string_view text, const engine::Placement& placement, std::int32_t attempts = 1) {
  const FilterReading reading = read_filter(text);
  EXPECT_TRUE(reading.ok()) << text;
  return reading.ok() && filter_passes(*reading, placement, attempts);
}

TEST(SeedFilter, ItemsAtLocationsAndInGroups) {
  engine::Placement placement = all_eights();
  placement[8] = 7;   // the last location of group 1
  placement[26] = 1;  // the first of group 3
  placement[36] = 0;  // the last of group 4
  struct Case {
    const char* text;
    bool passes;
  };
  // Groups are runs of locations: 0 to 8, 9 to 25, 26 to 30 and 31 to 36. Conditions must all
  // hold, so "7@8,1@27" fails on its second word alone, and "!9@g1" passes because none of
  // locations 0 to 8 holds a 9.
  const Case cases[] = {
      {"7@8", true},      {"7@9", false},      {"7@g1", true},     {"7@g2", false},
      {"1@g3", true},     {"1@g2", false},     {"1@25", false},    {"0@g4", true},
      {"0@36", true},     {"!7@8", false},     {"!7@9", true},     {"!9@g1", true},
      {"7@8,1@26", true}, {"7@8,1@27", false}, {"8@0,!8@8", true}, {"8@g1,8@g2,8@g3,8@g4", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(passes(c.text, placement), c.passes) << c.text;
  }
}

TEST(SeedFilter, SpheresAttemptsAndCheckCode) {
  // The table's own order has 4 spheres: 9 in sphere 0, 0 in 1, 1 and 7 in 2.
  const engine::Placement& table = engine::starting_items;
  struct Case {
    const char* text;
    std::int32_t attempts;
    bool passes;
  };
  // A key item's sphere is the earliest one that offers it. The table has a 7 at location 4 in
  // sphere 2 and another at location 13 in sphere 3, so "7:s2" passes and "7:s3" does not. Four
  // spheres are numbered 0 to 3.
  const Case cases[] = {
      {"spheres=4", 1, true},
      {"spheres=5", 1, false},
      {"spheres>=4", 1, true},
      {"spheres>=5", 1, false},
      {"spheres<=4", 1, true},
      {"spheres<=3", 1, false},
      {"!spheres=4", 1, false},
      {"9:s0", 1, true},
      {"0:s1", 1, true},
      {"0:s0", 1, false},
      {"1:s2", 1, true},
      {"7:s2", 1, true},
      {"7:s3", 1, false},
      {"!1:s2", 1, false},
      {"attempts>=300", 299, false},
      {"attempts>=300", 300, true},
      {"attempts<=300", 301, false},
      {"attempts=7", 7, true},
      {"attempts=7,spheres=4", 8, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(passes(c.text, table, c.attempts), c.passes) << c.text;
  }
  // A key item that can never be collected is in no sphere.
  engine::Placement locked = all_eights();
  // Location 1 is free and gives 9, which opens location 3 and its 0; 9 and 0 together open
  // location 4 and its 7. Location 5 asks for 0, 1 and 9, so the only 1 lies behind itself.
  locked[1] = 9;
  locked[3] = 0;
  locked[4] = 7;
  locked[5] = 1;
  for (const char* text : {"1:s0", "1:s1", "1:s2", "1:s3", "1:s4"}) {
    EXPECT_FALSE(passes(text, locked)) << text;
  }
  // 42 with more upgrades is the seed whose check code the race line shows.
  const engine::Placement seed_42 = engine::placement_for_seed(42, engine::MoreUpgrades::on);
  EXPECT_TRUE(passes("code=17A4A444", seed_42));
  EXPECT_TRUE(passes("code=17a4a444,!code=17A4A445", seed_42));
  EXPECT_FALSE(passes("code=17A4A445", seed_42));
}

// The spheres and the key items' spheres agree with the rules read
// literally, on the pinned placements and on the first seeds.
TEST(SeedFilter, SpheresAgreeWithTheLiteralRules) {
  std::vector<engine::Placement> placements;
  for (const testing::PinnedPlacement& pinned : testing::kPinnedPlacements) {
    placements.push_back(pinned.placement);
  }
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    for (const auto upgrades : {engine::MoreUpgrades::off, engine::MoreUpgrades::on}) {
      placements.push_back(engine::placement_for_seed(seed, upgrades));
    }
  }
  // One filter of each, read once and run over every placement in turn, as
  // a census runs it over its seeds: each sees its own seed's spheres.
  for (std::int32_t n = 0; n <= engine::MAX_SPHERES; ++n) {
    // Taking the filter straight out of the reading requires words that read_filter accepts. A
    // sphere count may equal MAX_SPHERES but a key item's sphere stops one below it, so the
    // remainder brings the last n back to sphere 0.
    const SeedFilter spheres = *read_filter("spheres=" + std::to_string(n));
    const SeedFilter key_0 = *read_filter("0:s" + std::to_string(n % engine::MAX_SPHERES));
    for (const engine::Placement& placement : placements) {
      const testing::LiteralPlaythrough literal = testing::literal_playthrough(placement);
      EXPECT_EQ(filter_passes(spheres, placement, 1), literal.num_spheres == n);
      // Stays -1 when no reached location holds item 0; since n % MAX_SPHERES is never negative,
      // the filter must then fail for that placement. Otherwise it ends as the lowest sphere among
      // the reached copies.
      std::int32_t first = -1;
      for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
        if (placement[loc] == 0 && literal.sphere[loc] >= 0 &&
            (first < 0 || literal.sphere[loc] < first)) {
          first = literal.sphere[loc];
        }
      }
      EXPECT_EQ(filter_passes(key_0, placement, 1), first == n % engine::MAX_SPHERES);
    }
  }
  // The same questions again with a filter read anew for each check, and for every key item
  // instead of 0 alone. If a filter carried something over from one placement to the next, the
  // loop above could fail while this one passed.
  for (const engine::Placement& placement : placements) {
    const testing::LiteralPlaythrough literal = testing::literal_playthrough(placement);
    for (std::int32_t n = 0; n <= engine::MAX_SPHERES; ++n) {
      EXPECT_EQ(passes("spheres=" + std::to_string(n), placement), literal.num_spheres == n);
    }
    for (const engine::ItemCode key : engine::key_items) {
      std::int32_t first = -1;
      for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
        if (placement[loc] == key && literal.sphere[loc] >= 0 &&
            (first < 0 || literal.sphere[loc] < first)) {
          first = literal.sphere[loc];
        }
      }
      for (std::int32_t s = 0; s < engine::MAX_SPHERES; ++s) {
        EXPECT_EQ(passes(std::to_string(key) + ":s" + std::to_string(s), placement), first == s)
            << "key item " << int{key} << ", sphere " << s;
      }
    }
  }
}

// The census of every seed counts 3 to 5 spheres alone in both settings
// (docs/performance.md): a filter that leaves no such count is refused, one
// that leaves any is not.
TEST(Impossibility, RefusesOnlyFiltersThatLeaveNoSphereCount) {
  struct Case {
    const char* filter;
    const char* why;  // "" when some seed may pass
  };
  // The sphere conditions are judged together: ">=4" leaves 4 and 5, "<=3" leaves 3, and both
  // leave nothing. The reason quotes those conditions alone, leaving out 0:s1 and 7@26.
  // "spheres>=4,spheres<=4" still leaves 4, and a filter without a sphere condition is not
  // refused.
  const Case cases[] = {
      {"spheres=1",
       "no seed passes spheres=1: every seed has 3 to 5 spheres, with or without "
       "more upgrades"},
      {"spheres=0",
       "no seed passes spheres=0: every seed has 3 to 5 spheres, with or without "
       "more upgrades"},
      {"spheres<=2,7@26",
       "no seed passes spheres<=2: every seed has 3 to 5 spheres, with or "
       "without more upgrades"},
      {"spheres>=4,0:s1,spheres<=3",
       "no seed passes spheres>=4,spheres<=3: every seed has 3 "
       "to 5 spheres, with or without more upgrades"},
      {"!spheres>=3",
       "no seed passes !spheres>=3: every seed has 3 to 5 spheres, with or "
       "without more upgrades"},
      {"spheres=3", ""},
      {"spheres=5", ""},
      {"spheres<=3", ""},
      {"spheres>=5", ""},
      {"!spheres=1", ""},
      {"!spheres<=4", ""},
      {"spheres>=4,spheres<=4", ""},
      {"7@26,attempts>=700", ""},
  };
  for (const Case& c : cases) {
    const FilterReading reading = read_filter(c.filter);
    ASSERT_TRUE(reading.ok()) << c.filter;
    EXPECT_EQ(impossibility(*reading), c.why) << c.filter;
  }
}

// The fields a filter gives, and the rest they cannot show, compose to a
// filter of the same conditions: the fields' first, then the rest.
TEST(FieldTexts, GivesTheFieldsAndKeepsWhatTheyCannotShow) {
  struct Case {
    const char* filter;
    FieldTexts fields;
    const char* composed;
  };
  // The fields take the first spheres, item and key condition they can show. A second of a kind
  // goes to the rest, as do attempts, code, and negated spheres or key conditions, since only the
  // item has a place for "!". Numbers arrive cleaned up: "!9@04" gives 9, "!" and 4.
  const Case cases[] = {
      {"spheres>=4,7@g3,0:s1", {">=", "4", "7", "", "g3", "0", "1", ""}, "spheres>=4,7@g3,0:s1"},
      {"0:s2, !9@04 ,spheres=5", {"=", "5", "9", "!", "4", "0", "2", ""}, "spheres=5,!9@4,0:s2"},
      {"attempts>=300", {"", "", "", "", "", "", "", "attempts>=300"}, "attempts>=300"},
      {"7@26,1@g2,!spheres=3,code=17a4a444,!0:s1",
       {"", "", "7", "", "26", "", "", "1@g2,!spheres=3,code=17A4A444,!0:s1"},
       "7@26,1@g2,!spheres=3,code=17A4A444,!0:s1"},
      {"spheres<=4,spheres>=3",
       {"<=", "4", "", "", "", "", "", "spheres>=3"},
       "spheres<=4,spheres>=3"},
  };
  for (const Case& c : cases) {
    const FilterReading reading = read_filter(c.filter);
    ASSERT_TRUE(reading.ok()) << c.filter;
    const FieldTexts fields = field_texts(*reading);
    const std::string shown = fields.spheres_comparison + "|" + fields.spheres + "|" + fields.item +
                              "|" + fields.item_not + "|" + fields.item_where + "|" + fields.key +
                              "|" + fields.key_sphere + "|" + fields.rest;
    const FieldTexts& want = c.fields;
    EXPECT_EQ(shown, want.spheres_comparison + "|" + want.spheres + "|" + want.item + "|" +
                         want.item_not + "|" + want.item_where + "|" + want.key + "|" +
                         want.key_sphere + "|" + want.rest)
        << c.filter;
    FilterFields form;
    // An empty comparison means the filter gave no spheres field, so the optional stays unset;
    // with a comparison set, compose_filter would write a spheres word even without a number.
    if (!fields.spheres_comparison.empty()) {
      form.spheres_comparison = fields.spheres_comparison == ">="   ? Comparison::at_least
                                : fields.spheres_comparison == "<=" ? Comparison::at_most
                                                                    : Comparison::equal;
    }
    form.spheres = fields.spheres;
    form.item = fields.item;
    form.item_negated = fields.item_not == "!";
    form.item_where = fields.item_where;
    form.key = fields.key;
    form.key_sphere = fields.key_sphere;
    // The rest is compose_filter's second argument and must come out after the fields' words. With
    // no fields set, "attempts>=300" comes back alone, without an empty condition before it.
    EXPECT_EQ(canonical(compose_filter(form, fields.rest)), c.composed) << c.filter;
  }
}

}  // namespace
}  // namespace zidaza::core
