/*
 * Checks the census with a filter: the figures of the seeds that pass, the list of such seeds, and
 * the command line around both. Expected values come from placing each seed singly with single_run
 * or slow_figures and testing the placement directly, without the filter code. The first tests
 * call run_census, list_seeds, list_start and where_conflict themselves. The later ones run the
 * built program through the shell in a fresh directory and compare its exit status, output and
 * files, so the wording of messages and the columns of the list are part of what is fixed here.
 */
#include "census/census_where.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "census/census_figures.h"
#include "census/census_json.h"
#include "census/census_run.h"
#include "census/expected_form.h"
#include "census/slow_figures.h"
#include "engine/check_code.h"
#include "engine/placement.h"
#include "support/parsed_json.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace zidaza::census {
namespace {

using engine::MoreUpgrades;

// A text that cannot be read fails the test but does not end it, since ASSERT cannot be used in a
// function that returns a value. The caller then goes on with a default filter.
core::SeedFilter filter_of(const char* text) {
  const core::FilterReading reading = core::read_filter(text);
  EXPECT_TRUE(reading.ok()) << text;
  return reading.value_or(core::SeedFilter{});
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
    // The lambda states the same condition as the filter text below, but in plain code, so the two
    // sides share no filter reading.
    const Figures slow = slow_figures(kFirst, kLast, upgrades, [](const bulk::PlacedSeed& placed) {
      return seven_in_group_3(placed.placement) && placed.attempts >= 20;
    });
    CensusRequest request;
    request.first = kFirst;
    request.last = kLast;
    request.settings = {upgrades};
    request.threads = 3;
    request.chunk_seeds = 700;
    request.unit = bulk::chosen_form().form->unit;
    // Written with stray spaces. The figures must carry the filter in its tidy form, without them,
    // as the check of fast.filter shows.
    request.where = filter_of(" 7@g3, attempts>=20");
    CensusProgress progress;
    const CensusResult result = run_census(request, progress);
    ASSERT_TRUE(result.ok()) << result.error();
    const std::vector<Figures>& runs = *result;
    ASSERT_EQ(runs.size(), 1U);
    const Figures& fast = runs[0];
    EXPECT_EQ(fast.filter, "7@g3,attempts>=20");
    // The filter has to pass some seeds and refuse others. If it passed none or all, the
    // comparisons below could hold even with a filter that does nothing.
    EXPECT_GT(slow.seeds, 0U);
    EXPECT_LT(slow.seeds, kLast);
    EXPECT_EQ(fast.seeds, slow.seeds);
    EXPECT_EQ(fast.placement_hash, slow.placement_hash);
    EXPECT_EQ(fast.spheres, slow.spheres);
    EXPECT_EQ(fast.item_at_location, slow.item_at_location);
    EXPECT_EQ(fast.attempts_total, slow.attempts_total);
    EXPECT_EQ(fast.max_attempts_seed, slow.max_attempts_seed);
    // The seeds looked at are the whole range, 4000, while the field seeds counts just those that
    // pass.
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
  // The 64-bit counter makes one full turn of the range at most, so no seed comes twice even when
  // fewer than wanted are found.
  for (std::uint64_t i = 0; i <= last - first && found.size() < wanted; ++i) {
    // The offset from first wraps at the length of the range. For 1 to 6000 from 5800, i = 200
    // gives 1 + 5999 = 6000, and i = 201 gives 1 + 6000 % 6000 = 1. The range must be shorter than
    // all 2^32 seeds, or its length would wrap to 0.
    const auto seed = static_cast<std::uint32_t>(first + (start - first + i) % (last - first + 1));
    if (single_run(seed, MoreUpgrades::off).placement[3] == 0) {
      found.push_back(seed);
    }
  }
  return found;
}

TEST(CensusWhere, ListsTheFirstSeedsInScanOrderAndWrapsAround) {
  const std::optional<core::SeedFilter> filter = filter_of("0@3");
  // The two callbacks of list_seeds: the first is asked whether to stop, the second is told of
  // progress. Here the scan runs to its own end and reports to nobody.
  const auto never = [] { return false; };
  const auto quiet = [](std::uint64_t, std::uint64_t) {};
  struct Case {
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t start;
    std::size_t wanted;
    unsigned threads;
  };
  // The first two cases differ in threads alone and must list the same seeds. The last range ends
  // at the largest 32-bit seed, where a 32-bit counter stepping on would fall back to 0.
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
    const core::Result<ListResult> listed =
        list_seeds({c.first, c.last, c.start, MoreUpgrades::off, filter, c.wanted, c.threads,
                    bulk::chosen_form().form->unit},
                   never, quiet);
    ASSERT_TRUE(listed.ok()) << listed.error();
    const ListResult& result = *listed;
    std::vector<std::uint32_t> seeds;
    for (const ListedSeed& seed : result.found) {
      seeds.push_back(seed.seed);
      EXPECT_EQ(seed.placement, single_run(seed.seed, MoreUpgrades::off).placement);
    }
    // Compared as sequences, so the order of the scan counts too, whichever thread found a seed
    // first.
    EXPECT_EQ(seeds, expected) << c.first << " to " << c.last << " from " << c.start;
    EXPECT_FALSE(result.interrupted);
    // An empty list would prove little, and expected.back() below needs at least one seed.
    ASSERT_FALSE(expected.empty());
    // Fewer seeds than wanted means that the scan had to go through the whole range to know it.
    if (expected.size() < c.wanted) {
      EXPECT_EQ(result.scanned, std::uint64_t{c.last} - c.first + 1);
    } else {
      // Looked at up to the last seed listed.
      const std::uint64_t last_found = expected.back();
      // Without a wrap this is the distance from the start, both ends counted. With one, the part
      // up to the end of the range is added: for 1 to 6000 from 5800 with the last seed found at
      // 150, it is 201 + 150 = 351. The sums are made in 64 bits.
      const std::uint64_t scanned = last_found >= c.start ? last_found - c.start + 1
                                                          : (std::uint64_t{c.last} - c.start + 1) +
                                                                (last_found - c.first + 1);
      EXPECT_EQ(result.scanned, scanned);
    }
  }
}

TEST(CensusWhere, ListStopsWhenAsked) {
  // The first three questions are answered with no and the fourth with yes, so some work is done
  // before the stop. The bounds below ask for a scan that has begun but stays far from the end of
  // its four thousand million seeds.
  int asked = 0;
  const core::Result<ListResult> listed = list_seeds(
      {1, 4294967295U, 1, MoreUpgrades::off, filter_of("code=00000000"), 5, 2,
       bulk::chosen_form().form->unit},
      [&asked] { return ++asked > 3; }, [](std::uint64_t, std::uint64_t) {});
  ASSERT_TRUE(listed.ok()) << listed.error();
  const ListResult& result = *listed;
  EXPECT_TRUE(result.interrupted);
  EXPECT_GT(result.scanned, 0U);
  EXPECT_LT(result.scanned, 1000000U);
}

TEST(CensusWhere, StartOfTheList) {
  WhereOptions options;
  EXPECT_EQ(list_start(options, 10, 20), 10U);
  options.from = 15;
  EXPECT_EQ(list_start(options, 10, 20), 15U);
  options.from = 20;
  EXPECT_EQ(list_start(options, 10, 20), 20U);
  // Cleared because a given start and a random one exclude each other on the command line, as the
  // refusals below show.
  options.from.reset();
  options.random = true;
  // Every seed of the range can start the list, its first and its last too:
  // in 400 draws each of three seeds comes (all but surely).
  struct Range {
    std::uint32_t first;
    std::uint32_t last;
  };
  for (const Range range : {Range{10, 12}, Range{4294967293U, 4294967295U}, Range{1, 3}}) {
    std::vector<int> seen(3, 0);
    // With even draws, a given seed of the three would be missed 400 times with a chance of
    // (2/3)^400, about 1 in 10^70.
    for (int i = 0; i < 400; ++i) {
      const std::uint32_t start = list_start(options, range.first, range.last);
      ASSERT_GE(start, range.first);
      ASSERT_LE(start, range.last);
      // The two ASSERTs above keep this index within 0 to 2.
      ++seen[start - range.first];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 0) << range.first;
  }
  EXPECT_EQ(list_start(options, 7, 7), 7U);
}

// --from may be any seed of the range, its ends included, and no other.
TEST(CensusWhere, FromTakesEverySeedOfTheRange) {
  struct Case {
    std::uint32_t from;
    std::uint32_t first;
    std::uint32_t last;
    bool accepted;
  };
  // For 20 to 30: both ends, a seed inside, and the nearest seed outside on each side. Then the
  // largest seed as the end of its range, and a range of one seed.
  const Case cases[] = {
      {20, 20, 30, true},  {30, 20, 30, true},  {25, 20, 30, true},
      {19, 20, 30, false}, {31, 20, 30, false}, {4294967295U, 1, 4294967295U, true},
      {5, 5, 5, true},     {6, 5, 5, false},
  };
  for (const Case& c : cases) {
    WhereOptions options;
    // A start without a list is itself a conflict, so a list must be asked for, or each case would
    // be refused for that reason.
    options.list = 3;
    options.from = c.from;
    const core::Status conflict = where_conflict(options, c.first, c.last, false, false);
    EXPECT_EQ(conflict.ok(), c.accepted)
        << c.from << " in " << c.first << " to " << c.last << ": " << conflict.error();
  }
}

// The command itself, run by the shell in a fresh directory.
using testing::Shown;
using testing::slurp;
Shown census_command(const testing::TempDir& dir, const std::string& args,
                     const std::string& before = "") {
  // The shell reads args, so filters that hold spaces, ! or < need their own quotes there. The
  // program's path is quoted here.
  return testing::run_in_shell(dir.path(), before + "'" ZIDAZA_CENSUS_EXE "' " + args);
}

TEST(CensusWhereCommand, RefusesWhatCannotBeDone) {
  testing::TempDir dir;
  // Gives the --merge cases below a real census file, so that their refusal comes from the options
  // and not from a file that is absent.
  ASSERT_EQ(census_command(dir, "--range 1 100 --threads 2 --json a.json").status, 0);
  struct Case {
    const char* args;
    const char* message;
  };
  // The first case fixes the whole message with its marker: two spaces of indent and the ten
  // characters of "spheres=5," put the carets in column 13, under the word that failed. Most
  // others look for a telling part of the message.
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
      {"--merge a.json --list 3", "cannot go with --merge"},
      {"--list 3 --merge a.json --where spheres=5", "cannot go with --merge"},
  };
  for (const Case& c : cases) {
    const Shown shown = census_command(dir, c.args);
    EXPECT_EQ(shown.status, 1) << c.args;
    EXPECT_EQ(shown.out, "") << c.args;
    EXPECT_TRUE(shown.err.starts_with("zidaza-census: ")) << c.args << ": " << shown.err;
    EXPECT_NE(shown.err.find(c.message), std::string::npos) << c.args << ": " << shown.err;
  }
  // No refused command may leave a file: b.json, named in one case, must not appear. The two text
  // files hold the output caught by the shell run.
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
  // Key item 0 cannot be at locations 0, 1 and 2 at once, so no seed can pass.
  EXPECT_NE(none.out.find(": 0 seeds"), std::string::npos) << none.out;
  ASSERT_EQ(census_command(dir, "--range 1235 3000 --threads 2 --json b.json" + where).status, 0);
  const Shown whole =
      census_command(dir, "--range 1 3000 --threads 2 --upgrades off --where '0@g1, !9@4'");
  EXPECT_NE(whole.out.find("  where 0@g1,!9@4: "), std::string::npos) << whole.out;
  EXPECT_NE(whole.out.find(" of the 3,000 seeds of the range pass ("), std::string::npos);
  testing::Json whole_file = testing::parsed_json(slurp(dir / "whole.json"));
  ASSERT_EQ(whole_file["runs"].size(), 2U) << whole_file;
  for (testing::Json& run : whole_file["runs"]) {
    EXPECT_EQ(run["filter"], "0@g1,!9@4") << run;
  }
  ASSERT_EQ(census_command(
                dir, "--range 1 300 --threads 2 --svg where.svg --where 'spheres>=4,spheres<=4'")
                .status,
            0);
  // In the picture's markup the signs < and > of the filter must appear escaped.
  EXPECT_NE(slurp(dir / "where.svg").find(" seeds where spheres&gt;=4,spheres&lt;=4</text>"),
            std::string::npos);

  // The files are given in reverse order, and the result must still equal the census of the whole
  // range byte for byte.
  const Shown merged = census_command(dir, "--merge b.json a.json --json merged.json");
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(slurp(dir / "merged.json"), slurp(dir / "whole.json"));

  // Another filter, or none, does not add up with it.
  ASSERT_EQ(census_command(dir, "--range 1235 3000 --threads 2 --json plain.json").status, 0);
  ASSERT_EQ(
      census_command(dir, "--range 1235 3000 --threads 2 --json other.json --where 0@g1").status,
      0);
  for (const char* other : {"plain.json", "other.json"}) {
    // Both files start at 1235, just after a.json ends at 1234. The ranges fit together, so only
    // the filter stands in the way.
    const Shown refused = census_command(dir, std::string("--merge a.json ") + other);
    EXPECT_EQ(refused.status, 1) << other;
    EXPECT_NE(refused.err.find("the census files count different seeds"), std::string::npos)
        << refused.err;
  }
  const Shown mixed = census_command(dir, "--merge none.json a.json");
  EXPECT_EQ(mixed.status, 1);
  // Ranges in which no seed passes still meet.
  const std::string rare = " --upgrades off --where code=00000000";
  // Neither file counts a seed, so the merge has to join them by the ranges they cover, 1 to 100
  // and 101 to 200, and not by the seeds that passed.
  ASSERT_EQ(census_command(dir, "--range 1 100 --threads 2 --json z1.json" + rare).status, 0);
  ASSERT_EQ(census_command(dir, "--range 101 200 --threads 2 --json z2.json" + rare).status, 0);
  const Shown empty = census_command(dir, "--merge z1.json z2.json");
  ASSERT_EQ(empty.status, 0) << empty.err;
  EXPECT_NE(empty.out.find("Seeds 1 to 200, more_upgrades off: 0 seeds\n  where code=00000000: 0 "
                           "of the 200 seeds"),
            std::string::npos)
      << empty.out;
}

// The summary of a filter's census says how many seeds pass and what share
// of the range they are, in 100 as it says.
TEST(CensusWhereCommand, SummaryGivesTheShareThatPassesIn100) {
  testing::TempDir dir;
  std::uint64_t passing = 0;
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    passing += single_run(seed, MoreUpgrades::off).placement[3] == 0 ? 1U : 0U;
  }
  // More than 30 of 3000 is more than 1 in 100, so a share printed as a bare fraction could not
  // pass for the right figure.
  ASSERT_GT(passing, 30U);
  const Shown shown = census_command(dir, "--range 1 3000 --threads 2 --upgrades off --where 0@3");
  ASSERT_EQ(shown.status, 0) << shown.err;
  char line[200];
  // As an example, 75 passing seeds would read as 2.500 in 100.
  std::snprintf(line, sizeof line,
                "\n  where 0@3: %llu of the 3,000 seeds of the range pass (%.3f in 100); the "
                "figures below are theirs\n",
                static_cast<unsigned long long>(passing),
                static_cast<double>(passing) * 100 / 3000);
  EXPECT_NE(shown.out.find(line), std::string::npos) << line << shown.out;
}

TEST(CensusWhereCommand, ReadsOnlyFiltersInTheirOwnWords) {
  testing::TempDir dir;
  ASSERT_EQ(
      census_command(dir, "--range 1 50 --threads 2 --upgrades off --json a.json --where 7@g2")
          .status,
      0);
  const std::string text = slurp(dir / "a.json");
  const testing::Json document = testing::parsed_json(text);
  ASSERT_EQ(document["runs"][0]["filter"], "7@g2") << text;
  // In turn: a known group spelled with a leading zero, a location that cannot be read, a text
  // with no words, and a number in place of a text. A reader that tidied the spelling would let
  // the first one through.
  for (const testing::Json& written :
       {testing::Json("7@g02"), testing::Json("7@x"), testing::Json(""), testing::Json(7)}) {
    testing::Json changed = document;
    changed["runs"][0]["filter"] = written;
    const ReadRuns read = read_census_json(changed.dump(1), "a.json");
    // The error is looked at only after a refusal, so a file that was read is reported and the
    // loop goes on to the next value.
    if (read.ok()) {
      ADD_FAILURE() << written << ": read as a census file";
      continue;
    }
    EXPECT_NE(read.error().find("\"filter\""), std::string::npos)
        << written << ": " << read.error();
  }
  // The untouched text must be read, which shows that the refusals above come from the changed
  // filter alone.
  const ReadRuns read = read_census_json(text, "a.json");
  EXPECT_TRUE(read.ok()) << read.error();
}

TEST(CensusWhereCommand, AListThatCannotBeWrittenFails) {
  testing::TempDir dir;
  const std::string command = "cd '" + dir.path().string() +
                              "' && '" ZIDAZA_CENSUS_EXE
                              "' --list 3 --range 1 1000 --threads 2 >/dev/full 2>err.txt";
  // Writes to /dev/full fail as on a full disk. std::system returns a wait status and not the exit
  // code, so it has to be taken apart with the two macros below.
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_NE(slurp(dir / "err.txt").find("zidaza-census: cannot write the list: "),
            std::string::npos)
      << slurp(dir / "err.txt");
}

// A list on a terminal tells how far it got on standard error, and only
// there: not in a file, and never on standard output.
TEST(CensusWhereCommand, ListShowsItsProgressOnATerminal) {
  testing::TempDir dir;
  if (std::system("script --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "script (util-linux) is not installed";
  }
  // script gives the list a terminal for its standard error; standard
  // output goes to a file.
  const std::string list = "'" ZIDAZA_CENSUS_EXE
                           "' --range 1 300000 --upgrades off --threads 2 --list 1 --where "
                           "code=00000000";
  // With -e, script hands on the exit status of the command, and with -c it runs that command on a
  // terminal of its own. The inner redirection takes standard output away, so terminal.txt
  // receives what the list writes to standard error.
  const Shown on_terminal = testing::run_in_shell(
      dir.path(), "script -qefc \"" + list + " >list.txt\" terminal.txt", ">out.txt 2>err.txt");
  ASSERT_EQ(on_terminal.status, 0) << on_terminal.err;
  const std::string terminal = slurp(dir / "terminal.txt");
  EXPECT_NE(terminal.find(" seeds looked at, 0 found"), std::string::npos) << terminal;
  const std::string listed = slurp(dir / "list.txt");
  EXPECT_TRUE(
      listed.ends_with("No seed of the range passes: none of its 300,000 seeds.\n"
                       "Placed by the bulk engine's " +
                       expected_form() + " form.\n"))
      << listed;
  EXPECT_EQ(listed.find("looked at"), std::string::npos) << listed;
  // Cuts off the quoted program path up to the first quote followed by a space, since
  // census_command puts the program in front itself. The same list must now write nothing to
  // standard error and the same bytes to standard output.
  const Shown in_file = census_command(dir, list.substr(list.find("' ") + 2));
  ASSERT_EQ(in_file.status, 0) << in_file.err;
  EXPECT_EQ(in_file.err, "");
  EXPECT_EQ(in_file.out, listed);
}

TEST(CensusWhereCommand, ListPrintsTheSeedsAndTheirRaceLines) {
  testing::TempDir dir;
  const Shown shown = census_command(
      dir, "--list 4 --where 0@3 --range 1 6000 --threads 2 --from 5990 --upgrades on");
  ASSERT_EQ(shown.status, 0) << shown.err;
  std::string expected =
      "Seeds 1 to 6000, more_upgrades on, where 0@3, from seed 5990: the first 4 that pass\n"
      "       seed  options  check code  spheres  race line\n";
  int listed = 0;
  for (std::uint64_t i = 0; i < 6000 && listed < 4; ++i) {
    // Seeds count from 1, so the remainder is taken from 0 and moved up by one: i = 10 gives 5999
    // + 1 = 6000, and i = 11 gives 0 + 1 = 1.
    const auto seed = static_cast<std::uint32_t>((5989 + i) % 6000 + 1);
    const bulk::PlacedSeed placed = single_run(seed, MoreUpgrades::on);
    if (placed.placement[3] != 0) {
      continue;
    }
    ++listed;
    // Eight hexadecimal digits and the closing null.
    char code[9];
    std::snprintf(code, sizeof code, "%08X", engine::check_code(placed.placement));
    char line[200];
    // With upgrades on, the options column shows u and the race line repeats it after the seed.
    // With upgrades off, the column shows a dash and the race line has nothing there, as in the
    // later format.
    std::snprintf(line, sizeof line, "%11u  u        %s    %7d  zidaza %u u, check code %s\n", seed,
                  code, engine::count_spheres(placed.placement), seed, code);
    expected += line;
  }
  EXPECT_EQ(shown.out, expected + "Placed by the bulk engine's " + expected_form() + " form.\n");
  // From the last seed of the range, on from its first.
  const Shown last =
      census_command(dir, "--list 1 --range 1 6000 --threads 2 --from 6000 --upgrades on");
  ASSERT_EQ(last.status, 0) << last.err;
  EXPECT_TRUE(last.out.starts_with(
      "Seeds 1 to 6000, more_upgrades on, every seed, from seed 6000: the first 1 that pass\n"
      "       seed  options  check code  spheres  race line\n"
      "       6000  u        "))
      << last.out;
  // A seed of 2^31 and above shows as zidaza's seed line shows it, negative,
  // in its column as in its race line; the range and the start stay as
  // given.
  const Shown top = census_command(
      dir, "--list 2 --range 4294967200 4294967295 --from 4294967295 --upgrades off");
  ASSERT_EQ(top.status, 0) << top.err;
  std::string expected_top =
      "Seeds 4294967200 to 4294967295, more_upgrades off, every seed, from seed 4294967295: the "
      "first 2 that pass\n"
      "       seed  options  check code  spheres  race line\n";
  // Read as signed 32-bit numbers, 4294967295 is -1 and 4294967200 is 4294967200 - 2^32 = -96. The
  // second seed follows the first because the scan wraps to the start of the range.
  for (const auto& [seed, shown_seed] :
       {std::pair<std::uint32_t, const char*>{4294967295u, "-1"}, {4294967200u, "-96"}}) {
    const bulk::PlacedSeed placed = single_run(seed, MoreUpgrades::off);
    char code[9];
    std::snprintf(code, sizeof code, "%08X", engine::check_code(placed.placement));
    char line[200];
    std::snprintf(line, sizeof line, "%11s  -        %s    %7d  zidaza %s, check code %s\n",
                  shown_seed, code, engine::count_spheres(placed.placement), shown_seed, code);
    expected_top += line;
  }
  EXPECT_EQ(top.out, expected_top + "Placed by the bulk engine's " + expected_form() + " form.\n");
  const std::string form_line = "Placed by the bulk engine's " + expected_form() + " form.\n";
  // A range with fewer seeds that pass says so, in words that fit none too:
  // key item 0 stands at one location only.
  const Shown none =
      census_command(dir, "--list 4 --where 0@3,0@0 --range 1 300 --threads 2 --upgrades off");
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_TRUE(
      none.out.ends_with("\n       seed  options  check code  spheres  race line\n"
                         "No seed of the range passes: none of its 300 seeds.\n" +
                         form_line))
      << none.out;
  int passing = 0;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    passing += single_run(seed, MoreUpgrades::off).placement[3] == 0 ? 1 : 0;
  }
  // Some seeds must pass, but fewer than the 1000 asked for, so that the list ends with the line
  // saying that no other seed passes.
  ASSERT_GT(passing, 0);
  ASSERT_LT(passing, 1000);
  const Shown few =
      census_command(dir, "--list 1000 --where 0@3 --range 1 300 --threads 2 --upgrades off");
  ASSERT_EQ(few.status, 0) << few.err;
  EXPECT_TRUE(few.out.ends_with("\nNo other seed of the range passes: " + std::to_string(passing) +
                                " of its 300 seeds do.\n" + form_line))
      << few.out;
}

}  // namespace
}  // namespace zidaza::census
