/*
 * Checks how the page's state goes to and from text: a link fragment or a stored text is read into
 * a seed, options and a tracker board, and written back in one settled form. Reading is lenient,
 * as parts that name nothing in the game are dropped and the rest is kept. A text that is a JSON
 * object is taken as the earlier stored form and also rewritten as a fragment, while broken JSON
 * falls back to fragment reading. Most tests run a table of cases, each labelled in its failure
 * messages by its description or its text.
 */
#include "web/page_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zidaza::web {
namespace {

// One fragment and the board expected from it. held and checked are expected in ascending order
// without repeats, hints in the order given.
struct BoardCase {
  const char* what;
  // A std::string, not a pointer, because one case builds its text with a run of 400 zeros.
  std::string text;
  std::vector<int> held;
  std::vector<int> checked;
  std::vector<std::string> hints;
};

// Key items are 0, 1, 7 and 9; locations 0 to 36.
TEST(ReadPageState, KeepsOnlyWhatTheGameHasAndNeverReadsANumberAsAnother) {
  // 4294967296 and 4294967303 would become key items 0 and 7 if cut to 32 bits, so both must
  // vanish. Hints for the next item, plain n or n with an item, share a limit of four: in
  // n7.n2.n7.k7.n07.n0.n.n9.n1 the kept ones are n7, n0, n and n9, which leaves no room for n1.
  // The k hints do not count towards it. A plain n may repeat, but n7 may not, and n07 is the same
  // hint as n7.
  const BoardCase cases[] = {
      {"a plain board", "#held=0.7&checked=1.2.9&hints=n.k9", {0, 7}, {1, 2, 9}, {"n", "k9"}},
      {"no #", "held=9.1&checked=36.0", {1, 9}, {0, 36}, {}},
      {"codes that are not key items", "held=2.5.7.255.256", {7}, {}, {}},
      {"locations beyond the last", "checked=1.37.60.99", {}, {1}, {}},
      {"a number too long for any integer",
       "held=99999999999999999999999999999999999999999999999999999999999999999999999999999"
       "&checked=1" +
           std::string(400, '0') + "1.4",
       {},
       {4},
       {}},
      {"a number beyond 32 bits that wraps to a key item",
       "held=4294967296.4294967303",
       {},
       {},
       {}},
      {"not digits", "held=-0.+1.0x7.7e0. 9.9 &checked=1.5.&hints=", {}, {1, 5}, {}},
      {"leading zeros name the same", "held=007&checked=009", {7}, {9}, {}},
      {"each once, in order", "held=9.0.9.0&checked=9.2.9.2", {0, 9}, {2, 9}, {}},
      {"hints of no key item, twice, or beyond the run's",
       "hints=k9.k2.k9.n.x.k.k-1.n.n.n.n.k07.n",
       {},
       {},
       {"k9", "n", "n", "n", "n", "k7"}},
      {"next key item hints of the key item named, each once, four in all",
       "hints=n7.n2.n7.k7.n07.n0.n.n9.n1.n-1.nx",
       {},
       {},
       {"n7", "k7", "n0", "n", "n9"}},
      {"percent-escaped digits", "held=%30.%37&checked=%31%2E2", {0, 7}, {1, 2}, {}},
      {"the last of a part given twice counts", "held=0&held=1&checked=3&checked=", {1}, {}, {}},
  };
  for (const BoardCase& c : cases) {
    const PageState state = read_page_state(c.text);
    // A board counts as given once one of its parts is named, even if no entry of it survives.
    EXPECT_TRUE(state.board) << c.what;
    EXPECT_EQ(state.held, c.held) << c.what;
    EXPECT_EQ(state.checked, c.checked) << c.what;
    EXPECT_EQ(state.hints, c.hints) << c.what;
  }
}

// One fragment with the seed and options expected from it. seed is the text as decoded, whereas
// run and run_fragment are built from the number read out of it.
struct RunCase {
  const char* what;
  const char* text;
  const char* seed;  // nullptr: no seed part
  bool more_upgrades;
  bool save_seed;
  // The signed seed with u after it for more upgrades. Save seed leaves no mark here, only in
  // run_fragment.
  const char* run;
  const char* run_fragment;
};

TEST(ReadPageState, ReadsTheSeedAndOptionsAsTheSeedBoxDoes) {
  // In "+%2B7abc" the bare plus becomes a blank and %2B a plus, giving " +7abc", from which 7 is
  // read. Escapes that do not decode to valid UTF-8 stay as written. With seed 0 the seed text and
  // options are still reported, but run and run_fragment are empty, since a random seed is no
  // fixed run.
  const RunCase cases[] = {
      {"a share link", "#seed=42&u&s", "42", true, true, "42u", "seed=42&u&s"},
      {"the long names", "seed=7&more_upgrades&save_seed", "7", true, true, "7u", "seed=7&u&s"},
      {"leading zeros", "seed=042", "042", false, false, "42", "seed=42"},
      {"a seed of 2^31 and above is shown negative", "seed=4294967295&s", "4294967295", false, true,
       "-1", "seed=-1&s"},
      {"a blank, a sign and a tail", "seed=+%2B7abc", " +7abc", false, false, "7", "seed=7"},
      {"a broken escape is kept", "seed=5%zz", "5%zz", false, false, "5", "seed=5"},
      {"an escape of UTF-8", "seed=8%C3%A9", "8\xC3\xA9", false, false, "8", "seed=8"},
      {"escapes of no UTF-8 are kept", "seed=9%FF", "9%FF", false, false, "9", "seed=9"},
      {"an overlong form is no UTF-8", "seed=3%C0%AF", "3%C0%AF", false, false, "3", "seed=3"},
      {"0 takes a random seed, so no run", "seed=0&u", "0", true, false, "", ""},
      {"no digits", "seed=abc", "abc", false, false, "", ""},
      {"options alone", "u", nullptr, true, false, "", ""},
      {"nothing", "", nullptr, false, false, "", ""},
      {"other names are not options", "us&seedling=4&x=seed", nullptr, false, false, "", ""},
  };
  for (const RunCase& c : cases) {
    const PageState state = read_page_state(c.text);
    // Ends the test on a mismatch, because the dereference below needs a seed to be there.
    ASSERT_EQ(state.seed.has_value(), c.seed != nullptr) << c.what;
    if (c.seed != nullptr) {
      EXPECT_EQ(*state.seed, c.seed) << c.what;
    }
    EXPECT_EQ(state.more_upgrades, c.more_upgrades) << c.what;
    EXPECT_EQ(state.save_seed, c.save_seed) << c.what;
    EXPECT_EQ(state.run, c.run) << c.what;
    EXPECT_EQ(state.run_fragment, c.run_fragment) << c.what;
    // No text in this table names held, checked or hints, so a seed and options alone must not
    // make a board.
    EXPECT_FALSE(state.board) << c.what;
  }
}

// Compares whole strings, so the order of the fields and the lack of spaces are fixed too. %22
// decodes to a quote, which is kept in seed and escaped in the output, while run takes only the 4.
// A missing seed is null, not an empty text.
TEST(PageStateJson, WritesEveryField) {
  EXPECT_EQ(page_state_json(read_page_state("seed=4%22&u&held=0&checked=3.1&hints=k1.n")),
            "{\"seed\":\"4\\\"\",\"moreUpgrades\":true,\"saveSeed\":false,\"board\":true,"
            "\"held\":[0],\"checked\":[1,3],\"hints\":[\"k1\",\"n\"],\"run\":\"4u\","
            "\"runFragment\":\"seed=4&u\",\"earlierForm\":false,\"rewritten\":\"\"}");
  EXPECT_EQ(page_state_json(read_page_state("")),
            "{\"seed\":null,\"moreUpgrades\":false,\"saveSeed\":false,\"board\":false,"
            "\"held\":[],\"checked\":[],\"hints\":[],\"run\":\"\",\"runFragment\":\"\","
            "\"earlierForm\":false,\"rewritten\":\"\"}");
  EXPECT_EQ(page_state_json(read_page_state("{\"moreUpgrades\":true}")),
            "{\"seed\":null,\"moreUpgrades\":true,\"saveSeed\":false,\"board\":false,"
            "\"held\":[],\"checked\":[],\"hints\":[],\"run\":\"\",\"runFragment\":\"\","
            "\"earlierForm\":true,\"rewritten\":\"u\"}");
}

// One stored JSON text, the board expected from it, and the fragment that replaces it.
struct EarlierCase {
  const char* what;
  const char* text;
  std::vector<int> held;
  std::vector<int> checked;
  std::vector<std::string> hints;
  const char* run;
  // The same state in today's fragment form, with parts that have no entries left out.
  const char* rewritten;
};

// What the page stored as JSON before it stored fragments:
// JSON.stringify({held: [...set], checked: [...set], hints, run}), the run
// being the link's seed text with "u" after it for more upgrades.
TEST(ReadPageState, ReadsTheBoardAnEarlierPageStoredAsJson) {
  // A number may be stored as text, so "9" counts as 9, but "7&checked=3" names nothing: it
  // neither gives item 7 nor slips a second checked part into the fragment. A run that is not a
  // text, such as 42, is no run, and neither is seed 0. "042" is rewritten as seed=42.
  const EarlierCase cases[] = {
      {"a board of a run",
       R"({"held":[7,0],"checked":[9,1,2],"hints":["n","k9"],"run":"42u"})",
       {0, 7},
       {1, 2, 9},
       {"n", "k9"},
       "42u",
       "seed=42&u&held=0.7&checked=1.2.9&hints=n.k9"},
      {"a board of no run",
       R"({"held":[],"checked":[36],"hints":[],"run":""})",
       {},
       {36},
       {},
       "",
       "checked=36"},
      {"an empty board", R"({"held":[],"checked":[],"hints":[],"run":""})", {}, {}, {}, "", ""},
      {"the run's seed as the link wrote it",
       R"({ "run" : "042" , "hints" : [ "k1" ] } )",
       {},
       {},
       {"k1"},
       "42",
       "seed=42&hints=k1"},
      {"a run of seed 0 is none", R"({"run":"0u","held":[1]})", {1}, {}, {}, "", "held=1"},
      {"numbers written as texts, and what names nothing",
       R"({"held":["9",5,1.5,-1,true,null,"7&checked=3"],"checked":[37,"x",4],)"
       R"("hints":["k7","k5",7,"n"],"run":42})",
       {9},
       {4},
       {"k7", "n"},
       "",
       "held=9&checked=4&hints=k7.n"},
      {"escapes in texts", R"({"held":["0"],"run":"1u"})", {0}, {}, {}, "1u", "seed=1&u&held=0"},
  };
  for (const EarlierCase& c : cases) {
    const PageState state = read_page_state(c.text);
    EXPECT_TRUE(state.earlier_form) << c.what;
    // Holds for the board with three empty lists as well, although it is rewritten as an empty
    // text.
    EXPECT_TRUE(state.board) << c.what;
    EXPECT_EQ(state.held, c.held) << c.what;
    EXPECT_EQ(state.checked, c.checked) << c.what;
    EXPECT_EQ(state.hints, c.hints) << c.what;
    EXPECT_EQ(state.run, c.run) << c.what;
    EXPECT_EQ(state.rewritten, c.rewritten) << c.what;
  }
}

// JSON.stringify({moreUpgrades, saveSeed}), read as Boolean reads a value.
TEST(ReadPageState, ReadsTheOptionsAnEarlierPageStoredAsJson) {
  // Values count by truthiness: 1 and "yes" turn an option on, 0 and the empty text leave it off.
  // An unknown key is passed over, nested values included.
  const struct {
    const char* text;
    bool more_upgrades;
    bool save_seed;
    const char* rewritten;
  } cases[] = {
      {R"({"moreUpgrades":true,"saveSeed":true})", true, true, "u&s"},
      {R"({"moreUpgrades":false,"saveSeed":true})", false, true, "s"},
      {R"({"moreUpgrades":true,"saveSeed":false})", true, false, "u"},
      {R"({"moreUpgrades":false,"saveSeed":false})", false, false, ""},
      {R"({"moreUpgrades":1,"saveSeed":"","other":[{}]})", true, false, "u"},
      {R"({"moreUpgrades":0,"saveSeed":"yes"})", false, true, "s"},
      {R"({})", false, false, ""},
  };
  for (const auto& c : cases) {
    const PageState state = read_page_state(c.text);
    // Even {} is the earlier form, so an empty rewritten text alone does not tell that the text
    // was a fragment.
    EXPECT_TRUE(state.earlier_form) << c.text;
    EXPECT_FALSE(state.board) << c.text;
    EXPECT_FALSE(state.seed.has_value()) << c.text;
    EXPECT_EQ(state.more_upgrades, c.more_upgrades) << c.text;
    EXPECT_EQ(state.save_seed, c.save_seed) << c.text;
    EXPECT_EQ(state.rewritten, c.rewritten) << c.text;
  }
}

// A text that only looks like JSON is read as a fragment, which it names
// nothing in.
TEST(ReadPageState, ReadsBrokenJsonAsAFragment) {
  // One fault spoils the whole text: {"held":[0]} followed by x does not keep the 0. An array at
  // the top, a number with a leading zero and backslashes before the quotes are refused as well.
  for (const char* text : {"{", R"({"held":[0,})", R"({"held":[0]} x)", "[1]", R"({"u":1)",
                           R"({"held":[01]})", R"({\"held\":[0]})"}) {
    const PageState state = read_page_state(text);
    EXPECT_FALSE(state.earlier_form) << text;
    EXPECT_FALSE(state.board) << text;
    EXPECT_TRUE(state.held.empty()) << text;
    EXPECT_EQ(state.rewritten, "") << text;
  }
}

// Seeds from 2147483648 on are written as negative numbers, as the reader writes them in run.
// Empty parts leave no stray & behind. board_fragment sorts held and checked by value, so 13, 2, 9
// becomes 2.9.13, but keeps hints in the order given.
TEST(Fragments, AreWrittenAsTheLinksReadThem) {
  EXPECT_EQ(share_fragment(42, engine::MoreUpgrades::off, core::SaveSeed::off), "seed=42");
  EXPECT_EQ(share_fragment(42, engine::MoreUpgrades::on, core::SaveSeed::off), "seed=42&u");
  EXPECT_EQ(share_fragment(42, engine::MoreUpgrades::off, core::SaveSeed::on), "seed=42&s");
  EXPECT_EQ(share_fragment(4294967295U, engine::MoreUpgrades::on, core::SaveSeed::on),
            "seed=-1&u&s");
  EXPECT_EQ(share_fragment(2147483648U, engine::MoreUpgrades::off, core::SaveSeed::off),
            "seed=-2147483648");
  EXPECT_EQ(run_key(42, engine::MoreUpgrades::off), "42");
  EXPECT_EQ(run_key(4294967295U, engine::MoreUpgrades::on), "-1u");
  EXPECT_EQ(options_fragment(engine::MoreUpgrades::off, core::SaveSeed::off), "");
  EXPECT_EQ(options_fragment(engine::MoreUpgrades::on, core::SaveSeed::off), "u");
  EXPECT_EQ(options_fragment(engine::MoreUpgrades::off, core::SaveSeed::on), "s");
  EXPECT_EQ(options_fragment(engine::MoreUpgrades::on, core::SaveSeed::on), "u&s");
  EXPECT_EQ(board_fragment({"", {}, {}, {}}), "");
  EXPECT_EQ(board_fragment({"seed=7&u", {}, {}, {}}), "seed=7&u");
  EXPECT_EQ(board_fragment({"", {9, 0}, {}, {}}), "held=0.9");
  EXPECT_EQ(board_fragment({"seed=-3&s", {7, 1}, {13, 2, 9}, {"k9", "n"}}),
            "seed=-3&s&held=1.7&checked=2.9.13&hints=k9.n");
  EXPECT_EQ(board_fragment({"", {}, {}, {"n"}}), "hints=n");
}

// The run fragment is read and written again, not copied, so seed=042&more_upgrades becomes
// seed=42&u. Items 5 and k2 and location 37 name nothing and are dropped, and the numbers left are
// sorted.
TEST(ReadBoardJson, TakesWhatTheFragmentWouldAndWritesTheRunAnew) {
  const std::optional<Board> board = read_board_json(
      R"({"runFragment":"seed=042&more_upgrades","held":[9,5,0],"checked":[37,3,1],)"
      R"("hints":["n","k2","k1"]})");
  ASSERT_TRUE(board.has_value());
  EXPECT_EQ(board->run_fragment, "seed=42&u");
  EXPECT_EQ(board->held, (std::vector<int>{0, 9}));
  EXPECT_EQ(board->checked, (std::vector<int>{1, 3}));
  EXPECT_EQ(board->hints, (std::vector<std::string>{"n", "k1"}));
  // Missing lists count as empty and seed 0 gives no run, yet the result is still a board, which
  // differs from a text that cannot be read.
  const std::optional<Board> empty = read_board_json(R"({"runFragment":"seed=0"})");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(board_fragment(*empty), "");
  // Unlike read_page_state, this has no fallback to fragment reading: a text that is not a JSON
  // object gives no board.
  EXPECT_FALSE(read_board_json("[]").has_value());
  EXPECT_FALSE(read_board_json("held=0").has_value());
}

}  // namespace
}  // namespace zidaza::web
