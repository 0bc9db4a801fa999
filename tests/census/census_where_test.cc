#include "census/census_where.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "census/census_figures.h"
#include "census/census_json.h"
#include "census/census_run.h"
#include "census/slow_figures.h"
#include "engine/check_code.h"
#include "engine/placement.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace zidaza::census {
namespace {

using engine::MoreUpgrades;

core::SeedFilter filter_of(const char* text) {
  const core::FilterReading reading = core::read_filter(text);
  EXPECT_TRUE(reading.filter) << text;
  return reading.filter.value_or(core::SeedFilter{});
}

// Item 7 in group 3 (locations 26 to 30), looked at directly.
bool seven_in_group_3(const engine::Placement& placement) {
  for (std::size_t loc = 26; loc <= 30; ++loc) {
    if (placement[loc] == 7) {
      return true;
    }
  }
  return false;
}

TEST(CensusWhere, CountsOnlyTheSeedsThatPass) {
  constexpr std::uint32_t kFirst = 1;
  constexpr std::uint32_t kLast = 4000;
  for (const MoreUpgrades upgrades : {MoreUpgrades::off, MoreUpgrades::on}) {
    const Figures slow = slow_figures(kFirst, kLast, upgrades, [](const bulk::PlacedSeed& placed) {
      return seven_in_group_3(placed.placement) && placed.attempts >= 20;
    });
    CensusRequest request;
    request.first = kFirst;
    request.last = kLast;
    request.settings = {upgrades};
    request.threads = 3;
    request.chunk_seeds = 700;
    request.unit = bulk::widest_vector_unit();
    request.where = filter_of(" 7@g3, attempts>=20");
    CensusProgress progress;
    const CensusResult result = run_census(request, progress);
    ASSERT_EQ(result.error, "");
    const std::vector<Figures>& runs = result.runs;
    ASSERT_EQ(runs.size(), 1U);
    const Figures& fast = runs[0];
    EXPECT_EQ(fast.filter, "7@g3,attempts>=20");
    EXPECT_GT(slow.seeds, 0U);
    EXPECT_LT(slow.seeds, kLast);
    EXPECT_EQ(fast.seeds, slow.seeds);
    EXPECT_EQ(fast.placement_hash, slow.placement_hash);
    EXPECT_EQ(fast.spheres, slow.spheres);
    EXPECT_EQ(fast.item_at_location, slow.item_at_location);
    EXPECT_EQ(fast.attempts_total, slow.attempts_total);
    EXPECT_EQ(fast.max_attempts_seed, slow.max_attempts_seed);
    EXPECT_EQ(seeds_scanned(fast), kLast);
    // Every seed is still placed, and so counted as progress.
    EXPECT_EQ(progress.placed.load(), kLast);
  }
}

// The seeds of `first` to `last` that hold key item 0 at location 3, in the
// order of a scan from `start` that wraps around.
std::vector<std::uint32_t> slow_list(std::uint32_t first, std::uint32_t last, std::uint32_t start,
                                     std::size_t wanted) {
  std::vector<std::uint32_t> found;
  for (std::uint64_t i = 0; i <= last - first && found.size() < wanted; ++i) {
    const auto seed = static_cast<std::uint32_t>(first + (start - first + i) % (last - first + 1));
    if (single_run(seed, MoreUpgrades::off).placement[3] == 0) {
      found.push_back(seed);
    }
  }
  return found;
}

TEST(CensusWhere, ListsTheFirstSeedsInScanOrderAndWrapsAround) {
  const std::optional<core::SeedFilter> filter = filter_of("0@3");
  const auto never = [] { return false; };
  const auto quiet = [](std::uint64_t, std::uint64_t) {};
  struct Case {
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t start;
    std::size_t wanted;
    unsigned threads;
  };
  const Case cases[] = {
      {1, 6000, 1, 15, 1},
      {1, 6000, 1, 15, 4},
      // Past the end of the range and on from its start.
      {1, 6000, 5800, 60, 3},
      // More than the range holds: all of them, once each.
      {100, 900, 700, 100000, 5},
      {4294960000U, 4294967295U, 4294967000U, 40, 2},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> expected = slow_list(c.first, c.last, c.start, c.wanted);
    const ListResult result =
        list_seeds(c.first, c.last, c.start, MoreUpgrades::off, filter, c.wanted, c.threads,
                   bulk::widest_vector_unit(), never, quiet);
    std::vector<std::uint32_t> seeds;
    for (const ListedSeed& seed : result.found) {
      seeds.push_back(seed.seed);
      EXPECT_EQ(seed.placement, single_run(seed.seed, MoreUpgrades::off).placement);
    }
    EXPECT_EQ(seeds, expected) << c.first << " to " << c.last << " from " << c.start;
    EXPECT_FALSE(result.interrupted);
    ASSERT_FALSE(expected.empty());
    if (expected.size() < c.wanted) {
      EXPECT_EQ(result.scanned, std::uint64_t{c.last} - c.first + 1);
    } else {
      // Looked at up to the last seed listed.
      const std::uint64_t last_found = expected.back();
      const std::uint64_t scanned = last_found >= c.start ? last_found - c.start + 1
                                                          : (std::uint64_t{c.last} - c.start + 1) +
                                                                (last_found - c.first + 1);
      EXPECT_EQ(result.scanned, scanned);
    }
  }
}

TEST(CensusWhere, ListStopsWhenAsked) {
  int asked = 0;
  const ListResult result = list_seeds(
      1, 4294967295U, 1, MoreUpgrades::off, filter_of("code=00000000"), 5, 2,
      bulk::widest_vector_unit(), [&asked] { return ++asked > 3; },
      [](std::uint64_t, std::uint64_t) {});
  EXPECT_TRUE(result.interrupted);
  EXPECT_GT(result.scanned, 0U);
  EXPECT_LT(result.scanned, 1000000U);
}

TEST(CensusWhere, StartOfTheList) {
  WhereOptions options;
  EXPECT_EQ(list_start(options, 10, 20), 10U);
  options.from = 15;
  EXPECT_EQ(list_start(options, 10, 20), 15U);
  options.from.reset();
  options.random = true;
  for (int i = 0; i < 50; ++i) {
    const std::uint32_t start = list_start(options, 10, 12);
    EXPECT_GE(start, 10U);
    EXPECT_LE(start, 12U);
  }
}

// The command itself, run by the shell in a fresh directory.
using testing::Shown;
using testing::slurp;
Shown census_command(const testing::TempDir& dir, const std::string& args,
                     const std::string& before = "") {
  return testing::run_in_shell(dir.path(), before + "'" ZIDAZA_CENSUS_EXE "' " + args);
}

TEST(CensusWhereCommand, RefusesWhatCannotBeDone) {
  testing::TempDir dir;
  ASSERT_EQ(census_command(dir, "--range 1 100 --threads 2 --json a.json").status, 0);
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"--where 'spheres=5,7@x'",
       "--where: cannot read the filter word \"7@x\": a location is a number from 0 to 36, or a "
       "group g1 to g4\n  spheres=5,7@x\n            ^^^\n"},
      {"--where", "--where needs a filter"},
      {"--list", "--list needs a number of seeds from 1 to 1,000,000"},
      {"--list 0", "--list needs a number"},
      {"--list 1000001", "--list needs a number"},
      {"--list 3 --from 0", "--from needs a seed"},
      {"--from 5", "--from and --random choose where --list starts, and go only with it"},
      {"--random --range 1 10", "go only with it"},
      {"--list 3 --from 5 --random", "choose one of --from and --random"},
      {"--list 3 --from 10 --range 20 30", "--from 10 lies outside the range 20 to 30"},
      {"--list 3 --json b.json", "--list prints its seeds and writes no --json or --svg file"},
      {"--merge a.json --where spheres=5", "cannot go with --merge"},
  };
  for (const Case& c : cases) {
    const Shown shown = census_command(dir, c.args);
    EXPECT_EQ(shown.status, 1) << c.args;
    EXPECT_EQ(shown.out, "") << c.args;
    EXPECT_TRUE(shown.err.starts_with("zidaza-census: ")) << c.args << ": " << shown.err;
    EXPECT_NE(shown.err.find(c.message), std::string::npos) << c.args << ": " << shown.err;
  }
  EXPECT_EQ(testing::list_dir(dir.path()),
            (std::vector<std::string>{"a.json", "err.txt", "out.txt"}));
}

TEST(CensusWhereCommand, FilesSayTheirFilterAndMergeOnlyWithTheSame) {
  testing::TempDir dir;
  const std::string where = " --where '0@g1, !9@4' --upgrades both";
  ASSERT_EQ(census_command(dir, "--range 1 3000 --threads 2 --json whole.json" + where).status, 0);
  ASSERT_EQ(census_command(dir, "--range 1 1234 --json a.json --threads 2" + where).status, 0);
  // A range where no seed passes still covers its part of the range.
  ASSERT_EQ(census_command(dir,
                           "--range 1235 1236 --threads 2 --json none.json --where '0@g1,!9@4,0@0,"
                           "0@1,0@2'")
                .status,
            0);
  const Shown none =
      census_command(dir, "--range 1235 1236 --threads 2 --where '0@g1,!9@4,0@0,0@1,0@2'");
  EXPECT_NE(none.out.find(": 0 seeds"), std::string::npos) << none.out;
  ASSERT_EQ(census_command(dir, "--range 1235 3000 --threads 2 --json b.json" + where).status, 0);
  const Shown whole =
      census_command(dir, "--range 1 3000 --threads 2 --upgrades off --where '0@g1, !9@4'");
  EXPECT_NE(whole.out.find("  where 0@g1,!9@4: "), std::string::npos) << whole.out;
  EXPECT_NE(whole.out.find(" of the 3,000 seeds of the range pass ("), std::string::npos);
  EXPECT_NE(slurp(dir / "whole.json").find("\"filter\": \"0@g1,!9@4\""), std::string::npos);
  ASSERT_EQ(census_command(
                dir, "--range 1 300 --threads 2 --svg where.svg --where 'spheres>=4,spheres<=4'")
                .status,
            0);
  EXPECT_NE(slurp(dir / "where.svg").find(" seeds where spheres&gt;=4,spheres&lt;=4</text>"),
            std::string::npos);

  const Shown merged = census_command(dir, "--merge b.json a.json --json merged.json");
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(slurp(dir / "merged.json"), slurp(dir / "whole.json"));

  // Another filter, or none, does not add up with it.
  ASSERT_EQ(census_command(dir, "--range 1235 3000 --threads 2 --json plain.json").status, 0);
  ASSERT_EQ(
      census_command(dir, "--range 1235 3000 --threads 2 --json other.json --where 0@g1").status,
      0);
  for (const char* other : {"plain.json", "other.json"}) {
    const Shown refused = census_command(dir, std::string("--merge a.json ") + other);
    EXPECT_EQ(refused.status, 1) << other;
    EXPECT_NE(refused.err.find("the census files count different seeds"), std::string::npos)
        << refused.err;
  }
  const Shown mixed = census_command(dir, "--merge none.json a.json");
  EXPECT_EQ(mixed.status, 1);
  // Ranges in which no seed passes still meet.
  const std::string rare = " --upgrades off --where code=00000000";
  ASSERT_EQ(census_command(dir, "--range 1 100 --threads 2 --json z1.json" + rare).status, 0);
  ASSERT_EQ(census_command(dir, "--range 101 200 --threads 2 --json z2.json" + rare).status, 0);
  const Shown empty = census_command(dir, "--merge z1.json z2.json");
  ASSERT_EQ(empty.status, 0) << empty.err;
  EXPECT_NE(empty.out.find("Seeds 1 to 200, more_upgrades off: 0 seeds\n  where code=00000000: 0 "
                           "of the 200 seeds"),
            std::string::npos)
      << empty.out;
}

TEST(CensusWhereCommand, ReadsOnlyFiltersInTheirOwnWords) {
  testing::TempDir dir;
  ASSERT_EQ(
      census_command(dir, "--range 1 50 --threads 2 --upgrades off --json a.json --where 7@g2")
          .status,
      0);
  const std::string text = slurp(dir / "a.json");
  for (const char* written : {"\"7@g02\"", "\"7@x\"", "\"\"", "7"}) {
    std::string changed = text;
    changed.replace(changed.find("\"7@g2\""), 6, written);
    const ReadRuns read = read_census_json(changed, "a.json");
    EXPECT_NE(read.error.find("\"filter\""), std::string::npos) << written << ": " << read.error;
  }
  EXPECT_EQ(read_census_json(text, "a.json").error, "");
}

TEST(CensusWhereCommand, AListThatCannotBeWrittenFails) {
  testing::TempDir dir;
  const std::string command = "cd '" + dir.path().string() +
                              "' && '" ZIDAZA_CENSUS_EXE
                              "' --list 3 --range 1 1000 --threads 2 >/dev/full 2>err.txt";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_NE(slurp(dir / "err.txt").find("zidaza-census: cannot write the list: "),
            std::string::npos)
      << slurp(dir / "err.txt");
}

TEST(CensusWhereCommand, ListPrintsTheSeedsAndTheirRaceLines) {
  testing::TempDir dir;
  const Shown shown = census_command(
      dir, "--list 4 --where 0@3 --range 1 6000 --threads 2 --from 5990 --upgrades on");
  ASSERT_EQ(shown.status, 0) << shown.err;
  std::string expected =
      "Seeds 1 to 6000, more_upgrades on, where 0@3, from seed 5990: the first 4 that pass\n"
      "      seed  options  check code  spheres  race line\n";
  int listed = 0;
  for (std::uint64_t i = 0; i < 6000 && listed < 4; ++i) {
    const auto seed = static_cast<std::uint32_t>((5989 + i) % 6000 + 1);
    const bulk::PlacedSeed placed = single_run(seed, MoreUpgrades::on);
    if (placed.placement[3] != 0) {
      continue;
    }
    ++listed;
    char code[9];
    std::snprintf(code, sizeof code, "%08X", engine::check_code(placed.placement));
    char line[200];
    std::snprintf(line, sizeof line, "%10u  u        %s    %7d  zidaza %u u, check code %s\n", seed,
                  code, engine::count_spheres(placed.placement), seed, code);
    expected += line;
  }
  EXPECT_EQ(shown.out, expected);
  // A range with fewer seeds that pass says so.
  const Shown few =
      census_command(dir, "--list 4 --where 0@3,0@0 --range 1 300 --threads 2 --upgrades off");
  ASSERT_EQ(few.status, 0) << few.err;
  EXPECT_NE(few.out.find("No other seed of the range passes: "), std::string::npos) << few.out;
}

}  // namespace
}  // namespace zidaza::census
