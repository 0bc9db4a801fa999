#include "web/page_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zidaza::web {
namespace {

struct BoardCase {
  const char* what;
  std::string text;
  std::vector<int> held;
  std::vector<int> checked;
  std::vector<std::string> hints;
};

// Key items are 0, 1, 7 and 9; locations 0 to 36.
TEST(ReadPageState, KeepsOnlyWhatTheGameHasAndNeverReadsANumberAsAnother) {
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
      {"percent-escaped digits", "held=%30.%37&checked=%31%2E2", {0, 7}, {1, 2}, {}},
      {"the last of a part given twice counts", "held=0&held=1&checked=3&checked=", {1}, {}, {}},
  };
  for (const BoardCase& c : cases) {
    const PageState state = read_page_state(c.text);
    EXPECT_TRUE(state.board) << c.what;
    EXPECT_EQ(state.held, c.held) << c.what;
    EXPECT_EQ(state.checked, c.checked) << c.what;
    EXPECT_EQ(state.hints, c.hints) << c.what;
  }
}

struct RunCase {
  const char* what;
  const char* text;
  const char* seed;  // nullptr: no seed part
  bool more_upgrades;
  bool save_seed;
  const char* run;
  const char* run_fragment;
};

TEST(ReadPageState, ReadsTheSeedAndOptionsAsTheSeedBoxDoes) {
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
    ASSERT_EQ(state.seed.has_value(), c.seed != nullptr) << c.what;
    if (c.seed != nullptr) {
      EXPECT_EQ(*state.seed, c.seed) << c.what;
    }
    EXPECT_EQ(state.more_upgrades, c.more_upgrades) << c.what;
    EXPECT_EQ(state.save_seed, c.save_seed) << c.what;
    EXPECT_EQ(state.run, c.run) << c.what;
    EXPECT_EQ(state.run_fragment, c.run_fragment) << c.what;
    EXPECT_FALSE(state.board) << c.what;
  }
}

TEST(PageStateJson, WritesEveryField) {
  EXPECT_EQ(page_state_json(read_page_state("seed=4%22&u&held=0&checked=3.1&hints=k1.n")),
            "{\"seed\":\"4\\\"\",\"moreUpgrades\":true,\"saveSeed\":false,\"board\":true,"
            "\"held\":[0],\"checked\":[1,3],\"hints\":[\"k1\",\"n\"],\"run\":\"4u\","
            "\"runFragment\":\"seed=4&u\"}");
  EXPECT_EQ(page_state_json(read_page_state("")),
            "{\"seed\":null,\"moreUpgrades\":false,\"saveSeed\":false,\"board\":false,"
            "\"held\":[],\"checked\":[],\"hints\":[],\"run\":\"\",\"runFragment\":\"\"}");
}

}  // namespace
}  // namespace zidaza::web
