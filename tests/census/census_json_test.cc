// The census file: written and read back, and every kind of bad file
// refused with a message that names the file, the run and the field.
#include "census/census_json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "census/census_run.h"

namespace zidaza::census {
namespace {

using Json = nlohmann::ordered_json;

// The text that the tests below read back or spoil: a census of seeds 1 to 50 in one setting, so
// its list "runs" holds a single run, which they reach as runs[0]. Should the census fail,
// value_or puts an empty list in its place.
std::string good_file() {
  CensusRequest request;
  request.first = 1;
  request.last = 50;
  request.settings = {engine::MoreUpgrades::off};
  CensusProgress progress;
  return census_json(run_census(request, progress).value_or({}), {1, 1});
}

TEST(CensusJson, ReadsWhatItWrites) {
  const std::string text = good_file();
  const ReadRuns read = read_census_json(text, "good.json");
  ASSERT_TRUE(read.ok()) << read.error();
  ASSERT_EQ(read->size(), 1U);
  // Comparing the text written again covers each field that the file holds, without comparing
  // Figures member by member. It needs the same {1, 1} as good_file.
  EXPECT_EQ(census_json(*read, {1, 1}), text);
  // The forms that placed a merge's parts, and a file that names none.
  Json document = Json::parse(text);
  // Two strings in braces make a JSON array, not an object, as neither is a pair with a key.
  // Json::array() is spelled out because empty braces would give null. The two names stand in
  // alphabetical order, which the reader demands.
  for (const Json& forms : {Json{"avx2", "portable"}, Json::array()}) {
    document["runs"][0]["forms"] = forms;
    // dump ends without a line end while the census file has one, so it is added here for the
    // comparison below to hold byte for byte. Setting a key that is already there keeps its place
    // in an ordered_json, so the order of the fields holds too.
    const ReadRuns with = read_census_json(document.dump(1) + "\n", "forms.json");
    ASSERT_TRUE(with.ok()) << forms << ": " << with.error();
    EXPECT_EQ(Json(with->at(0).forms), forms);
    EXPECT_EQ(census_json(*with, {1, 1}), document.dump(1) + "\n");
  }
  // A run without the key "forms" reads as one that names none, whereas a missing "attempts" or
  // "spheres" is refused in the test of faults. The text has no line end here and is read all the
  // same.
  document["runs"][0].erase("forms");
  const ReadRuns without = read_census_json(document.dump(1), "old.json");
  ASSERT_TRUE(without.ok()) << without.error();
  EXPECT_EQ(without->at(0).forms, std::vector<std::string>{});
}

// The file is laid out as nlohmann-json lays out the same document with an
// indent of one blank, over runs whose means are small fractions, long ones
// and those of a whole range. Each mean is the same double, in digits no
// longer than the library's, which are at times longer than they need be
// ("273.40842618384403" for 273.408426183844).
TEST(CensusJson, IsLaidOutAsTheJsonLibraryLaysItOut) {
  CensusRequest request;
  request.first = 1;
  request.last = 50;
  request.settings = {engine::MoreUpgrades::on};
  CensusProgress progress;
  const CensusResult ran = run_census(request, progress);
  ASSERT_TRUE(ran.ok()) << ran.error();
  // The loop copies this run and changes only the numbers behind the mean and the partial flag.
  // The other counts still tell of 50 seeds, so the text goes through the JSON library alone and
  // not through read_census_json, which refuses a "seeds" that does not fit its run.
  const Figures whole = ran->at(0);
  std::vector<Figures> runs;
  // A fixed start makes the pseudo-random runs the same each time. The multiplication in the loop
  // wraps modulo 2^64, which is well defined for unsigned numbers.
  std::uint64_t state = 12345;
  for (std::uint64_t n = 1; n <= 240; ++n) {
    Figures figures = whole;
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Runs 1 to 120 have 1 to 120 seeds; the later ones take the upper 32 bits of the state plus
    // 1, so 1 to 2^32 seeds. The count is never 0, as the mean divides by it.
    figures.seeds = n <= 120 ? n : 1 + (state >> 32);
    // Run 3 gets 3 + 23757 % 997 = 829 attempts, a mean of 276.33... that no double holds exactly.
    // The later runs add less than 300 times their seeds, so their means lie from 1 to just under
    // 301.
    figures.attempts_total =
        n <= 120 ? n + (n * 7919) % 997 : figures.seeds + (state >> 20) % (figures.seeds * 300);
    figures.partial = n % 2 == 0;
    runs.push_back(figures);
  }
  const std::string text = census_json(runs, {11, 7});
  std::istringstream written(text);
  // ordered_json keeps the keys in the order read, so both texts can be walked line by line; an
  // object with sorted keys would put them out of step.
  std::istringstream laid_out(Json::parse(text).dump(1) + "\n");
  // Three blanks: one each for the document, the list "runs" and the run.
  const std::string mean_key = "   \"attempts_mean\": ";
  std::size_t run = 0;
  std::string line;
  std::string expected;
  while (std::getline(laid_out, expected)) {
    ASSERT_TRUE(std::getline(written, line)) << expected;
    if (!expected.starts_with(mean_key)) {
      EXPECT_EQ(line, expected);
      continue;
    }
    ASSERT_TRUE(line.starts_with(mean_key)) << line;
    // The 1 taken off is the comma after the number, so this holds only while another field
    // follows the mean.
    const std::string digits = line.substr(mean_key.size(), line.size() - mean_key.size() - 1);
    const double mean =
        static_cast<double>(runs.at(run).attempts_total) / static_cast<double>(runs.at(run).seeds);
    // The test is for the very same double, not a near one. Seeds and attempts are small enough
    // here to convert exactly, so the division is the only rounding.
    EXPECT_EQ(std::strtod(digits.c_str(), nullptr), mean) << line;
    const std::string library =
        expected.substr(mean_key.size(), expected.size() - mean_key.size() - 1);
    EXPECT_LE(digits.size(), library.size()) << line << " against " << expected;
    ++run;
  }
  // The texts must end together, and a mean must have been met for each run, or the comparisons
  // above could have passed over some.
  EXPECT_FALSE(std::getline(written, line)) << line;
  EXPECT_EQ(run, runs.size());
}

TEST(CensusJson, RefusesEachFaultNamingTheField) {
  struct Case {
    const char* what;
    std::function<void(Json& run)> change;
    const char* message;
  };
  // Where a case adds a key, its count is mostly 0: the sums stay right, so only the key can be at
  // fault. Where a sum is tested, the keys stay valid.
  const Case cases[] = {
      {"not an object", [](Json& run) { run = 1; }, "is not an object"},
      {"first 0", [](Json& run) { run["first"] = 0; }, "\"first\" is not a seed"},
      {"last below first", [](Json& run) { run["first"] = 60; },
       "\"last\" is not a seed from \"first\" - 1"},
      {"seeds", [](Json& run) { run["seeds"] = 51; }, "\"seeds\" is not the number"},
      {"upgrades", [](Json& run) { run["upgrades"] = "maybe"; }, "\"upgrades\" is not"},
      {"partial", [](Json& run) { run["partial"] = "yes"; }, "\"partial\" is not true"},
      {"forms not a list", [](Json& run) { run["forms"] = "avx2"; },
       "\"forms\" is not a list of the names of forms"},
      {"form not a name",
       [](Json& run) {
         run["forms"] = {"avx2", "Sse2"};
       },
       "\"forms\" is not a list of the names of forms of the bulk engine, each once"},
      {"form empty", [](Json& run) { run["forms"] = {""}; }, "\"forms\" is not a list"},
      {"form twice",
       [](Json& run) {
         run["forms"] = {"avx2", "avx2"};
       },
       "\"forms\" is not a list of the names of forms of the bulk engine, each once"},
      {"forms out of order",
       [](Json& run) {
         run["forms"] = {"sse2", "avx2"};
       },
       "in alphabetical order"},
      {"hash", [](Json& run) { run["placement_hash"] = "x0123456789ABCDE"; },
       "\"placement_hash\" is not 16 hexadecimal digits"},
      {"attempts missing", [](Json& run) { run.erase("attempts"); }, "has no \"attempts\""},
      // A key beyond what a placement takes would ask for a list of 2^31
      // counts.
      {"attempts key 2^31 - 1", [](Json& run) { run["attempts"]["2147483647"] = 0; },
       "\"attempts\" has the key \"2147483647\", not a whole number from 1 to 65536"},
      {"attempts key 0", [](Json& run) { run["attempts"]["0"] = 0; },
       "\"attempts\" has the key \"0\""},
      // "03" and "3" would be one count written twice.
      {"attempts key 03", [](Json& run) { run["attempts"]["03"] = 0; },
       "\"attempts\" has the key \"03\""},
      {"attempts key +3", [](Json& run) { run["attempts"]["+3"] = 0; },
       "\"attempts\" has the key \"+3\""},
      // Counts that wrap around 2^64 could add up to the right sum.
      {"attempts count near 2^64",
       [](Json& run) { run["attempts"]["1"] = 18446744073709551615ULL; },
       "\"attempts\" \"1\" is not a count of seeds"},
      {"attempts count negative", [](Json& run) { run["attempts"]["1"] = -1; },
       "\"attempts\" \"1\" is not a count of seeds"},
      {"attempts count every seed twice",
       [](Json& run) {
         // value refers to the count inside the document, so the doubling changes the run itself.
         // The counts then add up to 100 for 50 seeds.
         for (auto& [key, value] : run["attempts"].items()) {
           value = value.get<std::uint64_t>() * 2;
         }
       },
       "\"attempts\" do not count every seed once"},
      {"attempts_total", [](Json& run) { run["attempts_total"] = 1; },
       "\"attempts_total\" is not the sum of \"attempts\""},
      {"attempts_max", [](Json& run) { run["attempts_max"] = 1; },
       "\"attempts_max\" is not the largest key of \"attempts\""},
      {"attempts_max_seed", [](Json& run) { run["attempts_max_seed"] = 51; },
       "\"attempts_max_seed\" is not a seed from \"first\" to \"last\""},
      {"spheres missing", [](Json& run) { run.erase("spheres"); }, "has no \"spheres\""},
      {"spheres key 6", [](Json& run) { run["spheres"]["6"] = 0; },
       "\"spheres\" has the key \"6\", not a whole number from 0 to 5"},
      {"spheres sum", [](Json& run) { run["spheres"]["1"] = 1; },
       "\"spheres\" do not count every seed once"},
      {"item_at_location short", [](Json& run) { run["item_at_location"].erase(36); },
       "\"item_at_location\" is not a list of 37 objects"},
      {"item_at_location code 10", [](Json& run) { run["item_at_location"][4]["10"] = 0; },
       "\"item_at_location\" 4 has the key \"10\", not a whole number from 0 to 9"},
      {"item_at_location sum", [](Json& run) { run["item_at_location"][5]["2"] = 1000; },
       "\"item_at_location\" 5 \"2\" is not a count of seeds"},
      {"item_at_location once", [](Json& run) { run["item_at_location"][6]["2"] = 1; },
       "\"item_at_location\" 6 does not count every seed once"},
  };
  const Json good = Json::parse(good_file());
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one fault never carries over into the next.
    Json bad = good;
    c.change(bad["runs"][0]);
    const ReadRuns read = read_census_json(bad.dump(), "bad.json");
    // Reports and goes on to the next case, since a read that succeeded has no error to look at.
    if (read.ok()) {
      ADD_FAILURE() << c.what << ": read as a census file";
      continue;
    }
    const std::string& error = read.error();
    // rfind from position 0 can match only at the start, so the message must begin with the file
    // and the run. Runs are counted from 1 in messages, though this one is runs[0] in the
    // document.
    EXPECT_EQ(error.rfind("bad.json: run 1 of \"runs\": ", 0), 0U) << c.what << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST(CensusJson, RefusesWhatIsNoCensusFile) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"{\"runs\": [", "cut.json is not JSON"},
      {"[]", "cut.json has no list \"runs\": not a census file"},
      {"{\"runs\": {}}", "cut.json has no list \"runs\": not a census file"},
  };
  // These faults lie outside any run, so the message names only the file, and it is compared
  // whole.
  for (const auto& c : cases) {
    const ReadRuns read = read_census_json(c.text, "cut.json");
    EXPECT_FALSE(read.ok()) << c.text;
    EXPECT_EQ(read.error(), c.message) << c.text;
  }
}

}  // namespace
}  // namespace zidaza::census
