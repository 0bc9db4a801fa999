// zidaza-census stopped by real signals. A test never waits a fixed time
// before it signals: it waits for the state that it needs (progress drawn on
// a terminal of its own that shows seeds done, or a system call held by
// strace), so that a loaded machine or an emulator passes too. The suites'
// names end in "Signals", which gives their tests the CTest label "signal".
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "census/expected_form.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"
#include "support/terminal_run.h"

namespace zidaza::census {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::Shown;
using testing::slurp;
using testing::TerminalRun;

constexpr std::uint64_t kLastSeed = 4294967295U;

// The census with `args`, as the shell runs it.
std::string census_line(const std::string& args) {
  return std::string("'") + ZIDAZA_CENSUS_EXE + "' " + args;
}

// What a directory holds besides the run's standard output.
std::vector<std::string> left_in(const testing::TempDir& dir) {
  std::vector<std::string> names;
  for (const std::string& name : testing::list_dir(dir.path())) {
    if (name != "out.txt") {
      names.push_back(name);
    }
  }
  return names;
}

// The JSON file at `path`, parsed; a file that does not parse fails the
// test and gives null.
Json parsed(const fs::path& path) {
  const Json json = Json::parse(slurp(path), nullptr, false);
  EXPECT_FALSE(json.is_discarded()) << path << " is not JSON: " << slurp(path);
  return json.is_discarded() ? Json() : json;
}

// True once the progress drawn shows a count above 0 before `words`.
std::function<bool(const std::string&)> done_before(const char* words) {
  return [words](const std::string& drawn) { return testing::count_before(drawn, words) > 0; };
}

// What `run` drew until it was ended now, for the message of a test that
// gave up waiting for it.
std::string drawn_until_killed(TerminalRun& run) {
  run.send(SIGKILL);
  return run.finish().err;
}

// The progress line of a census: "12.5% 1,234 of 8,589,934,590 placements".
constexpr const char* kPlacements = " of ";
// The progress line of a list: "1,234 seeds looked at, 0 found".
constexpr const char* kLookedAt = " seeds looked at";

struct Signal {
  const char* name;
  int number;
  // The status of a run that it stopped, its figures written marked partial.
  int status;
};

const Signal kSignals[] = {{"INT", SIGINT, 130}, {"HUP", SIGHUP, 129}, {"TERM", SIGTERM, 143}};

// The partial run `run` of a census file, stopped after its first seeds.
void expect_partial_run(const Json& run, const char* upgrades, const std::string& where) {
  EXPECT_EQ(run.value("upgrades", ""), upgrades) << where;
  EXPECT_EQ(run.value("partial", false), true) << where;
  EXPECT_EQ(run.value("first", 0ULL), 1U) << where;
  EXPECT_LT(run.value("last", kLastSeed), kLastSeed) << where;
}

// How many seeds the run `run` of a census file covered, from its range.
std::uint64_t scanned(const Json& run) {
  return run.value("last", 0ULL) + 1 - run.value("first", 1ULL);
}

struct StopCase {
  const char* what;
  const char* args;
  // The words that follow the count of what is done on the progress line.
  const char* progress;
  // What the directory holds afterwards, besides the standard output.
  std::vector<std::string> left;
  std::function<void(const testing::TempDir&, const Shown&, const std::string&)> check;
};

// Each run of the whole space, stopped once its progress shows seeds done
// by each signal, sent once to it alone, as a terminal sends Ctrl-C: the
// signal's own status, and for a census its figures so far written marked
// partial; nothing is left but the files named.
TEST(CensusSignals, EachSignalStopsEachRunWithItsOwnStatus) {
  const StopCase cases[] = {
      {"census",
       "--range all --threads 2 --json part.json --svg part.svg",
       kPlacements,
       {"part.json", "part.svg"},
       [](const testing::TempDir& dir, const Shown& shown, const std::string& where) {
         EXPECT_NE(shown.out.find("PARTIAL"), std::string::npos) << where << shown.out;
         const Json json = parsed(dir / "part.json");
         EXPECT_EQ(json.value("partial", false), true) << where;
         ASSERT_EQ(json["runs"].size(), 2U) << where;
         expect_partial_run(json["runs"][0], "off", where);
         expect_partial_run(json["runs"][1], "on", where);
         // Without a filter every seed covered is counted.
         const Json& off = json["runs"][0];
         EXPECT_GT(off.value("seeds", 0ULL), 0U) << where;
         EXPECT_EQ(off.value("seeds", 0ULL), scanned(off)) << where;
         EXPECT_NE(slurp(dir / "part.svg").find("</svg>"), std::string::npos) << where;
       }},
      {"filtered census, some seeds pass",
       "--range all --threads 2 --upgrades off --where spheres=5 --json part.json",
       kPlacements,
       {"part.json"},
       [](const testing::TempDir& dir, const Shown& shown, const std::string& where) {
         EXPECT_NE(shown.out.find("PARTIAL"), std::string::npos) << where << shown.out;
         const Json json = parsed(dir / "part.json");
         ASSERT_EQ(json["runs"].size(), 1U) << where;
         const Json& run = json["runs"][0];
         expect_partial_run(run, "off", where);
         EXPECT_EQ(run.value("filter", ""), "spheres=5") << where;
         const std::uint64_t seeds = run.value("seeds", 0ULL);
         EXPECT_GT(seeds, 0U) << where;
         EXPECT_LT(seeds, scanned(run)) << where;
         EXPECT_EQ(run["spheres"], (Json{{"5", seeds}})) << where;
       }},
      {"filtered census, no seed passes",
       "--range all --threads 2 --upgrades off --where code=00000000 --json part.json",
       kPlacements,
       {"part.json"},
       [](const testing::TempDir& dir, const Shown& shown, const std::string& where) {
         EXPECT_NE(shown.out.find("PARTIAL"), std::string::npos) << where << shown.out;
         EXPECT_NE(shown.out.find("  where code=00000000: 0 of the "), std::string::npos)
             << where << shown.out;
         const Json json = parsed(dir / "part.json");
         ASSERT_EQ(json["runs"].size(), 1U) << where;
         const Json& run = json["runs"][0];
         expect_partial_run(run, "off", where);
         EXPECT_EQ(run.value("filter", ""), "code=00000000") << where;
         EXPECT_EQ(run.value("seeds", 1ULL), 0U) << where;
         EXPECT_GT(scanned(run), 0U) << where;
         // The seeds looked at merge as any others: still partial.
         const Shown merged = testing::run_in_shell(
             dir.path(), census_line("--merge part.json --json merged.json"), ">out.txt 2>&1");
         EXPECT_EQ(merged.status, 130) << where << merged.out;
         EXPECT_NE(merged.out.find("PARTIAL"), std::string::npos) << where << merged.out;
         const Json again = parsed(dir / "merged.json");
         ASSERT_EQ(again["runs"].size(), 1U) << where;
         EXPECT_EQ(again["runs"][0].value("last", 0ULL), run.value("last", 1ULL)) << where;
         EXPECT_EQ(again["runs"][0].value("seeds", 1ULL), 0U) << where;
         EXPECT_EQ(again["runs"][0].value("partial", false), true) << where;
       }},
      {"list",
       "--range all --threads 2 --list 5 --where code=00000000,spheres=1 --upgrades off",
       kLookedAt,
       {},
       [](const testing::TempDir&, const Shown& shown, const std::string& where) {
         const std::string head =
             "Seeds 1 to 4294967295, more_upgrades off, where code=00000000,spheres=1, from seed "
             "1: the first 5 that pass\n"
             "       seed  options  check code  spheres  race line\n"
             "Stopped after ";
         EXPECT_TRUE(shown.out.starts_with(head)) << where << shown.out;
         EXPECT_TRUE(shown.out.ends_with(" seeds, with 0 found.\nPlaced by the bulk engine's " +
                                         expected_form() + " form.\n"))
             << where << shown.out;
         EXPECT_GT(testing::count_before(shown.out, " seeds, with 0 found."), 0) << where;
       }},
  };
  for (const StopCase& c : cases) {
    for (const Signal& signal : kSignals) {
      const std::string where = std::string(c.what) + ", SIG" + signal.name + ": ";
      testing::TempDir dir;
      TerminalRun run(dir.path(), census_line(c.args));
      ASSERT_EQ(run.error(), "") << where;
      ASSERT_TRUE(run.wait_until_drawn(done_before(c.progress)))
          << where << "no progress with seeds done was drawn; drawn: " << drawn_until_killed(run);
      ASSERT_TRUE(run.send(signal.number)) << where;
      const Shown shown = run.finish();
      EXPECT_EQ(shown.status, signal.status) << where << shown.err;
      // Only progress was drawn, no message.
      EXPECT_EQ(shown.err.find("zidaza-census:"), std::string::npos) << where << shown.err;
      EXPECT_EQ(left_in(dir), c.left) << where;
      c.check(dir, shown, where);
    }
  }
}

TEST(CensusSignals, SecondSignalStopsAtOnceAndRemovesTheTemporaryFiles) {
  testing::TempDir dir;
  TerminalRun run(dir.path(),
                  census_line("--range all --threads 2 --json part.json --svg part.svg"));
  ASSERT_EQ(run.error(), "");
  ASSERT_TRUE(run.wait_until_drawn(done_before(kPlacements)))
      << "no progress with seeds done was drawn; drawn: " << drawn_until_killed(run);
  // Both signals wait while the census is stopped, so that the second comes
  // while the first is being answered, however busy the machine is; two
  // different signals do not merge into one, as two of a kind may.
  ASSERT_TRUE(run.send(SIGSTOP));
  ASSERT_TRUE(run.send(SIGINT));
  ASSERT_TRUE(run.send(SIGTERM));
  ASSERT_TRUE(run.send(SIGCONT));
  const Shown shown = run.finish();
  EXPECT_EQ(shown.status, 1) << shown.err;
  const std::string message =
      "zidaza-census: stopped at once by a second signal; the temporary files were removed\n";
  EXPECT_TRUE(shown.err.ends_with(message)) << shown.err;
  EXPECT_EQ(shown.err.find("zidaza-census:"), shown.err.size() - message.size()) << shown.err;
  EXPECT_EQ(shown.out, "");
  EXPECT_EQ(left_in(dir), std::vector<std::string>{});
}

// The only child of the process `pid`, or 0 while it has none.
pid_t child_of(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  pid_t child = 0;
  children >> child;
  return children ? child : 0;
}

TEST(CensusSignals, SignalDuringAMergeWritesNothing) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed";
  }
  const std::string open_of_the_input = "openat(AT_FDCWD, \"a.json\"";
  // strace holds the census at the open of a.json, and shows the call as
  // begun (no result yet) in trace.txt, while the signal is sent. Should the
  // hold end before the signal was sent (a test process kept off the
  // processor that long), the case is tried again with a longer hold.
  for (int hold = 2; hold <= 512; hold *= 4) {
    testing::TempDir dir;
    ASSERT_EQ(
        testing::run_in_shell(dir.path(), census_line("--range 1 100 --threads 2 --json a.json"))
            .status,
        0);
    fs::remove(dir / "out.txt");
    fs::remove(dir / "err.txt");
    TerminalRun tracer(dir.path(),
                       "strace -o trace.txt -qq -E ASAN_OPTIONS=detect_leaks=0 -e trace=openat -P "
                       "a.json -e inject=openat:delay_enter=" +
                           std::to_string(hold) + "s " +
                           census_line("--merge a.json --json m.json 2>err.txt"));
    ASSERT_EQ(tracer.error(), "");
    const auto deadline = std::chrono::steady_clock::now() + testing::kStateDeadline;
    std::string trace;
    while (trace.find(open_of_the_input) == std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline)
          << "the census never reached its open of a.json; trace: " << trace;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      trace = slurp(dir / "trace.txt");
    }
    const pid_t census = child_of(tracer.pid());
    ASSERT_GT(census, 0);
    ASSERT_EQ(::kill(census, SIGINT), 0);
    // The line of the call ends, with its result, only once the hold is over.
    const bool held_then =
        slurp(dir / "trace.txt").find(" = ", trace.find(open_of_the_input)) == std::string::npos;
    const Shown shown = tracer.finish();
    if (!held_then) {
      continue;
    }
    EXPECT_EQ(shown.status, 1) << shown.err;
    // strace notes on the same stream how it read the path.
    const std::string err = slurp(dir / "err.txt");
    const std::string message =
        "zidaza-census: stopped by Interrupt during the merge; nothing was written\n";
    EXPECT_TRUE(err.ends_with("\n" + message) || err == message) << err;
    EXPECT_EQ(shown.out, "");
    EXPECT_EQ(left_in(dir), (std::vector<std::string>{"a.json", "err.txt", "trace.txt"}));
    return;
  }
  FAIL() << "the signal never came while the open of a.json was held";
}

}  // namespace
}  // namespace zidaza::census
