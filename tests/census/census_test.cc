#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "census/census_figures.h"
#include "census/census_json.h"
#include "census/census_run.h"
#include "engine/glibc_random.h"
#include "engine/placement.h"
#include "support/literal_rules.h"
#include "support/temp_dir.h"

namespace zidaza::census {
namespace {

using engine::MoreUpgrades;

// The figures as the slow path gives them: each seed's single run, in seed
// order.
Figures slow_figures(std::uint32_t first, std::uint32_t last, MoreUpgrades upgrades) {
  Figures figures;
  figures.first = first;
  figures.last = last;
  figures.upgrades = upgrades;
  for (std::uint64_t seed = first; seed <= last; ++seed) {
    bulk::PlacedSeed placed;
    placed.seed = static_cast<std::uint32_t>(seed);
    placed.placement = engine::starting_items;
    engine::GlibcRandom generator(placed.seed);
    placed.attempts = engine::randomize_placement(placed.placement, upgrades, generator);
    add_seed(figures, placed);
  }
  return figures;
}

void expect_same(const Figures& a, const Figures& b) {
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.last, b.last);
  EXPECT_EQ(a.upgrades, b.upgrades);
  EXPECT_EQ(a.partial, b.partial);
  EXPECT_EQ(a.seeds, b.seeds);
  // Trailing zero counts say nothing.
  AttemptCounts left = a.attempts;
  AttemptCounts right = b.attempts;
  left.resize(std::max(left.size(), right.size()));
  right.resize(left.size());
  EXPECT_EQ(left, right);
  EXPECT_EQ(a.attempts_total, b.attempts_total);
  EXPECT_EQ(a.max_attempts, b.max_attempts);
  EXPECT_EQ(a.max_attempts_seed, b.max_attempts_seed);
  EXPECT_EQ(a.spheres, b.spheres);
  EXPECT_EQ(a.item_at_location, b.item_at_location);
  EXPECT_EQ(a.placement_hash, b.placement_hash);
}

std::vector<Figures> census_of(std::uint32_t first, std::uint32_t last, unsigned threads,
                               std::uint32_t chunk_seeds) {
  CensusRequest request;
  request.first = first;
  request.last = last;
  request.settings = {MoreUpgrades::off, MoreUpgrades::on};
  request.threads = threads;
  request.chunk_seeds = chunk_seeds;
  request.unit = bulk::chosen_form().form->unit;
  CensusProgress progress;
  return run_census(request, progress);
}

TEST(Census, FiguresEqualTheSlowPath) {
  // Many small chunks over several threads, the last one short.
  const std::vector<Figures> runs = census_of(1, 4000, 3, 700);
  ASSERT_EQ(runs.size(), 2U);
  expect_same(runs[0], slow_figures(1, 4000, MoreUpgrades::off));
  expect_same(runs[1], slow_figures(1, 4000, MoreUpgrades::on));
  // The histogram's mean, median and percentiles from the counts.
  const AttemptSummary summary = summarize_attempts(runs[0]);
  EXPECT_NEAR(summary.mean, static_cast<double>(runs[0].attempts_total) / 4000, 1e-9);
  EXPECT_LE(summary.median, summary.p90);
  EXPECT_LE(summary.p90, summary.p99);
  EXPECT_LE(summary.p99, runs[0].max_attempts);
}

TEST(Census, SpheresAreThoseOfEachSeedsPlaythrough) {
  // Counted apart from the census's own sums: each seed's placement, its
  // playthrough, and the literal reading of the spheres.
  const std::vector<Figures> runs = census_of(1, 3000, 2, 500);
  ASSERT_EQ(runs.size(), 2U);
  for (const Figures& figures : runs) {
    SphereCounts expected{};
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
      const engine::Placement placement = engine::placement_for_seed(seed, figures.upgrades);
      const std::int32_t spheres = engine::playthrough(placement).num_spheres;
      ASSERT_EQ(spheres, zidaza::testing::literal_playthrough(placement).num_spheres);
      ++expected[static_cast<std::size_t>(spheres)];
    }
    EXPECT_EQ(figures.spheres, expected) << upgrades_name(figures.upgrades);
    // Every placement can be finished, in three to five spheres.
    EXPECT_EQ(expected[0] + expected[1] + expected[2], 0U);
  }
}

TEST(Census, SeedHashIsTheSameEverywhere) {
  // Worked out apart from this code, from the definition; two machines
  // compare their sums, so the words must be built the same on every one.
  EXPECT_EQ(seed_hash(1, MoreUpgrades::off, engine::starting_items), 0x67731CEF1D5688CFULL);
  EXPECT_EQ(seed_hash(4294967295U, MoreUpgrades::on, engine::starting_items),
            0x0EB0F09683A05CCDULL);
}

TEST(Census, HashChangesWhenTwoSeedsSwapTheirPlacements) {
  Figures figures = slow_figures(5, 6, MoreUpgrades::off);
  const std::uint64_t hash = figures.placement_hash;
  Figures swapped;
  bulk::PlacedSeed five{5, 1, engine::placement_for_seed(6, MoreUpgrades::off)};
  bulk::PlacedSeed six{6, 1, engine::placement_for_seed(5, MoreUpgrades::off)};
  add_seed(swapped, five);
  add_seed(swapped, six);
  EXPECT_NE(swapped.placement_hash, hash);
}

TEST(Census, MergedRangesEqualOneRun) {
  const std::vector<Figures> whole = census_of(100, 9000, 4, 1000);
  const std::vector<Figures> low = census_of(100, 4321, 2, 1000);
  const std::vector<Figures> high = census_of(4322, 9000, 2, 1000);
  const KeyLocationChoices choices{1, 1};
  // Through the files, as --merge reads them.
  const ReadRuns low_read = read_census_json(census_json(low, choices), "low");
  const ReadRuns high_read = read_census_json(census_json(high, choices), "high");
  ASSERT_EQ(low_read.error, "");
  ASSERT_EQ(high_read.error, "");
  for (std::size_t s = 0; s < 2; ++s) {
    expect_same(merge_figures(low_read.runs[s], high_read.runs[s]), whole[s]);
  }
}

TEST(Census, StopLeavesAPartialPrefix) {
  CensusRequest request;
  request.first = 10;
  request.last = 100000;
  request.settings = {MoreUpgrades::on};
  request.chunk_seeds = 1000;
  CensusProgress progress;
  progress.stop = true;
  const std::vector<Figures> none = run_census(request, progress);
  ASSERT_EQ(none.size(), 1U);
  EXPECT_TRUE(none[0].partial);
  EXPECT_EQ(none[0].seeds, 0U);
  EXPECT_EQ(none[0].last, 9U);
}

TEST(Census, KeyLocationChoices) {
  const KeyLocationChoices choices = count_key_location_choices();
  EXPECT_EQ(choices.ways, 37L * 36 * 35 * 34);
  EXPECT_EQ(choices.passing, 46644);
}

TEST(CensusJson, RejectsFilesThatDoNotAgree) {
  const std::string good = census_json(census_of(1, 50, 1, 50), {1, 1});
  ASSERT_EQ(read_census_json(good, "good").error, "");
  struct Case {
    const char* name;
    std::string from;
    std::string to;
  };
  const Case cases[] = {
      {"seeds", "\"seeds\": 50", "\"seeds\": 51"},
      {"first", "\"first\": 1,", "\"first\": 0,"},
      {"upgrades", "\"upgrades\": \"off\"", "\"upgrades\": \"maybe\""},
      {"hash", "\"placement_hash\": \"", "\"placement_hash\": \"x"},
      {"attempts_total", "\"attempts_total\": ", "\"attempts_total\": 1"},
      {"spheres", "\"spheres\": {", "\"spheres\": {\"6\": 1, "},
      {"spheres_missing", "\"spheres\"", "\"sphere\""},
  };
  for (const Case& c : cases) {
    std::string bad = good;
    const std::size_t at = bad.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.name;
    bad.replace(at, c.from.size(), c.to);
    EXPECT_NE(read_census_json(bad, "bad").error, "") << c.name;
  }
  EXPECT_NE(read_census_json("{\"runs\": [", "cut").error, "");
  EXPECT_NE(read_census_json("[]", "list").error, "");
}

// The command itself, run by the shell in a fresh directory.
struct Shown {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

Shown census_command(const testing::TempDir& dir, const std::string& args,
                     const std::string& before = "") {
  const std::string command = "cd '" + dir.path().string() + "' && " + before + "'" +
                              ZIDAZA_CENSUS_EXE + "' " + args + " >out.txt 2>err.txt";
  const int raw = std::system(command.c_str());
  Shown shown;
  shown.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  shown.out = slurp(dir / "out.txt");
  shown.err = slurp(dir / "err.txt");
  return shown;
}

TEST(CensusCommand, InvalidArgumentsFailClearly) {
  testing::TempDir dir;
  const char* cases[] = {"--range 0 10",
                         "--range 10 9",
                         "--range 1 4294967296",
                         "--range 1x 5",
                         "--range 5",
                         "--upgrades sometimes",
                         "--threads 0",
                         "--json",
                         "--merge",
                         "--frobnicate",
                         "--merge missing.json",
                         "--range 1 5 --json no/such/dir/x.json"};
  for (const char* args : cases) {
    const Shown shown = census_command(dir, args);
    EXPECT_EQ(shown.status, 1) << args;
    EXPECT_NE(shown.err.find("zidaza-census: "), std::string::npos) << args << ": " << shown.err;
    EXPECT_EQ(shown.out, "") << args;
  }
  EXPECT_EQ(testing::list_dir(dir.path()), (std::vector<std::string>{"err.txt", "out.txt"}));
}

TEST(CensusCommand, MergeOfFilesEqualsOneRun) {
  testing::TempDir dir;
  ASSERT_EQ(census_command(dir, "--range 1 3000 --json whole.json --svg whole.svg").status, 0);
  ASSERT_EQ(census_command(dir, "--range 1 1234 --json a.json --threads 2").status, 0);
  ASSERT_EQ(census_command(dir, "--range 1235 3000 --json b.json --upgrades both").status, 0);
  const Shown merged = census_command(dir, "--merge b.json a.json --json merged.json");
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(slurp(dir / "merged.json"), slurp(dir / "whole.json"));
  EXPECT_NE(slurp(dir / "whole.svg").find("</svg>"), std::string::npos);
  // Ranges that overlap or leave a gap do not merge.
  ASSERT_EQ(census_command(dir, "--range 1000 2000 --json c.json").status, 0);
  const Shown overlap = census_command(dir, "--merge a.json c.json");
  EXPECT_EQ(overlap.status, 1);
  EXPECT_NE(overlap.err.find("overlap"), std::string::npos) << overlap.err;
  ASSERT_EQ(census_command(dir, "--range 1300 2000 --json d.json").status, 0);
  const Shown gap = census_command(dir, "--merge a.json d.json");
  EXPECT_EQ(gap.status, 1);
  EXPECT_NE(gap.err.find("gap"), std::string::npos) << gap.err;
}

TEST(CensusCommand, InterruptKeepsTheFinishedPartMarkedPartial) {
  testing::TempDir dir;
  // The whole space would take many minutes; Ctrl-C comes after two seconds.
  // Sent to the census alone, once, as a terminal does: without
  // --foreground, timeout also signals its process group, and the second
  // signal, a moment after the first, ends the program as a second Ctrl-C
  // does.
  const Shown shown = census_command(dir, "--threads 2 --json part.json",
                                     "timeout --foreground --preserve-status -s INT 2 ");
  ASSERT_EQ(shown.status, 130) << shown.err;
  EXPECT_NE(shown.out.find("PARTIAL"), std::string::npos);
  const ReadRuns read = read_census_json(slurp(dir / "part.json"), "part.json");
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.runs.size(), 2U);
  EXPECT_TRUE(read.runs[0].partial);
  EXPECT_GT(read.runs[0].seeds, 0U);
  EXPECT_EQ(read.runs[0].first, 1U);
  EXPECT_LT(read.runs[0].last, 4294967295U);
  // No temporary file is left behind.
  EXPECT_EQ(testing::list_dir(dir.path()),
            (std::vector<std::string>{"err.txt", "out.txt", "part.json"}));
}

}  // namespace
}  // namespace zidaza::census
