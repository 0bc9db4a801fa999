// The census's command line: its numbers, its options and what goes with
// what.
#include "census/census_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "census/census_number.h"

namespace zidaza::census {
namespace {

// Both bounds belong to the range, and a text that is refused gives nullopt rather than the
// nearest number.
TEST(CensusNumber, ReadsOnlyCanonicalDecimals) {
  struct Case {
    const char* text;
    std::uint64_t lowest;
    std::uint64_t highest;
    std::optional<std::uint64_t> value;
  };
  // The bounds leave one reason for each refusal. "07" and "+7" lie within 0 to 9, so only their
  // form can fail them. 18446744073709551616 is 2^64, which would wrap to an allowed 0 if overflow
  // went unnoticed. "0" is read where the range holds it, though a leading 0 before other digits
  // is not.
  const Case cases[] = {
      {"0", 0, 9, 0},
      {"7", 1, 9, 7},
      {"4294967295", 1, 4294967295, 4294967295},
      {"4294967296", 1, 4294967295, std::nullopt},
      {"18446744073709551615", 0, ~0ULL, ~0ULL},
      {"18446744073709551616", 0, ~0ULL, std::nullopt},
      {"99999999999999999999999", 0, ~0ULL, std::nullopt},
      {"10", 1, 9, std::nullopt},
      {"0", 1, 9, std::nullopt},
      {"", 0, 9, std::nullopt},
      {"07", 0, 9, std::nullopt},
      {"00", 0, 9, std::nullopt},
      {"+7", 0, 9, std::nullopt},
      {"-7", 0, 9, std::nullopt},
      {" 7", 0, 9, std::nullopt},
      {"7 ", 0, 9, std::nullopt},
      {"7x", 0, 9, std::nullopt},
      {"5", 0, 4, std::nullopt},
      {"0", 0, 0, 0},
      {"1", 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_decimal(c.text, c.lowest, c.highest), c.value) << '"' << c.text << '"';
  }
}

// Puts the program's name first, as argv has it, so the cases list only what follows. The words
// are taken by value, so the insertion leaves the caller's case as it was.
ReadOptions read(std::vector<const char*> words) {
  words.insert(words.begin(), "zidaza-census");
  return read_options(words);
}

TEST(CensusOptions, BuildsTheRequest) {
  struct Case {
    std::vector<const char*> words;
    Action action;
    std::uint32_t first;
    std::uint32_t last;
    std::size_t settings;
    unsigned threads;
  };
  // Without --range or --merge the action is usage, which is no error, even if other options were
  // read. --help and --version win over --range and --merge, before or after them. Left out, the
  // range is every seed from 1 to 2^32 - 1, both upgrade settings are taken, and threads is 0.
  const Case cases[] = {
      {{}, Action::usage, 1, 4294967295U, 2, 0},
      {{"--threads", "3"}, Action::usage, 1, 4294967295U, 2, 3},
      {{"--range", "all"}, Action::census, 1, 4294967295U, 2, 0},
      {{"--range", "4294967290", "4294967295"}, Action::census, 4294967290U, 4294967295U, 2, 0},
      {{"--range", "5", "5", "--upgrades", "on", "--threads", "4096"},
       Action::census,
       5,
       5,
       1,
       4096},
      {{"--upgrades", "off", "--range", "1", "9"}, Action::census, 1, 9, 1, 0},
      {{"--range", "1", "9", "--help"}, Action::help, 1, 9, 2, 0},
      {{"--version", "--range", "1", "9"}, Action::version, 1, 9, 2, 0},
      {{"--merge", "a.json", "--help"}, Action::help, 1, 4294967295U, 2, 0},
  };
  for (const Case& c : cases) {
    const ReadOptions got = read(c.words);
    // The first case has no words, so words[0] may be read only after this check.
    const std::string line = c.words.empty() ? "(none)" : c.words[0];
    // Ends the test here if the line was refused, because the checks below use the request.
    ASSERT_TRUE(got.ok()) << line << ": " << got.error();
    EXPECT_EQ(got->action, c.action) << line;
    EXPECT_EQ(got->request.first, c.first) << line;
    EXPECT_EQ(got->request.last, c.last) << line;
    EXPECT_EQ(got->request.settings.size(), c.settings) << line;
    EXPECT_EQ(got->request.threads, c.threads) << line;
  }
  // --merge takes each word up to the next option, so --json ends its list after b.json.
  const ReadOptions merge = read({"--merge", "a.json", "b.json", "--json", "c.json", "--svg", "d"});
  ASSERT_TRUE(merge.ok()) << merge.error();
  EXPECT_EQ(merge->action, Action::merge);
  EXPECT_EQ(merge->merge, (std::vector<std::string>{"a.json", "b.json"}));
  EXPECT_EQ(merge->json, "c.json");
  EXPECT_EQ(merge->svg, "d");
}

TEST(CensusOptions, RefusesWithAMessage) {
  struct Case {
    std::vector<const char*> words;
    const char* message;
  };
  // A repeated option is refused even with the same value, as --svg a twice shows. What cannot go
  // with --merge is refused whether it comes before or after it. "--merge --json x" has no file,
  // since --json is an option and not a name. 4097 threads is one more than the most that
  // BuildsTheRequest accepts.
  const Case cases[] = {
      {{"--range", "0", "10"}, "--range 0 10: the seeds must be whole numbers"},
      {{"--range", "10", "9"}, "--range 10 9: the seeds must be"},
      {{"--range", "1", "4294967296"}, "--range 1 4294967296: the seeds must be"},
      {{"--range", "01", "5"}, "--range 01 5: the seeds must be"},
      {{"--range", "5"}, "--range needs two seeds, FIRST and LAST, or all"},
      {{"--range", "1", "5", "--range", "6", "9"}, "--range is given twice"},
      {{"--json", "a", "--range", "1", "5", "--json", "b"}, "--json is given twice"},
      {{"--svg", "a", "--svg", "a"}, "--svg is given twice"},
      {{"--upgrades", "sometimes"}, "--upgrades needs off, on or both"},
      {{"--threads", "0"}, "--threads needs a number of threads from 1 to 4096"},
      {{"--threads", "4097"}, "--threads needs a number of threads from 1 to 4096"},
      {{"--json"}, "--json needs a file name"},
      {{"--svg", ""}, "--svg needs a file name"},
      {{"--merge"}, "--merge needs census files"},
      {{"--merge", "--json", "x"}, "--merge needs census files"},
      {{"--frobnicate"}, "unknown argument --frobnicate"},
      {{"--merge", "a.json", "--range", "1", "5"}, "--range cannot go with --merge"},
      {{"--upgrades", "on", "--merge", "a.json"}, "--upgrades cannot go with --merge"},
      {{"--merge", "a.json", "--threads", "2"}, "--threads cannot go with --merge"},
  };
  for (const Case& c : cases) {
    const ReadOptions got = read(c.words);
    EXPECT_FALSE(got.ok()) << c.words[0];
    const std::string error = got.error();
    // Only the start of the message is compared, so a case may stop before the full wording, as
    // "--range 10 9: the seeds must be" does.
    EXPECT_EQ(error.rfind(c.message, 0), 0U) << c.words[0] << ": " << error;
  }
}

}  // namespace
}  // namespace zidaza::census
