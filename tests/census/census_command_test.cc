// zidaza-census run end to end in a fresh directory per test: its usage,
// its summary, its refusals before a census starts, its write failures and
// its signals, each tried for real.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "census/census_json.h"
#include "census/census_options.h"
#include "census/expected_form.h"
#include "support/run_program.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace zidaza::census {
namespace {

namespace fs = std::filesystem;
using testing::Shown;
using testing::slurp;

// Runs `before` then the census with `args` through the shell in `dir`;
// `before` may end in a command that runs the census (`exec`, `timeout`).
Shown census(const testing::TempDir& dir, const std::string& args, const std::string& before = "",
             const std::string& streams = ">out.txt 2>err.txt",
             const std::string& program = ZIDAZA_CENSUS_EXE) {
  return testing::run_in_shell(dir.path(), before + "'" + program + "' " + args, streams);
}

// What a directory holds besides the two streams' files.
std::vector<std::string> left_in(const testing::TempDir& dir) {
  std::vector<std::string> names;
  for (const std::string& name : testing::list_dir(dir.path())) {
    if (name != "out.txt" && name != "err.txt") {
      names.push_back(name);
    }
  }
  return names;
}

bool have(const char* command) {
  return std::system((std::string(command) + " >/dev/null 2>&1").c_str()) == 0;
}

// The summary of seeds 1 to 40 without upgrades, but for the rate line;
// its totals, the most attempts and the spheres agree with the literal
// rules' placements of those seeds.
constexpr const char* kSummaryOf1To40 = R"(Seeds 1 to 40, more_upgrades off: 40 seeds
  attempts per seed: mean 31.9750, median 20, 90th percentile 70, 99th 146,
                     most 146 (seed 5)
  attempts made: 1,279, accepted: 3.1274 in 100
  seeds by spheres: 3: 16 (40.000 in 100), 4: 19 (47.500 in 100), 5: 5 (12.500 in 100)
  placement hash: B7B3726C406B156F
  key items by location, in 100 seeds:
    location  item 0  item 1  item 7  item 9
           0   5.000   0.000   5.000  52.500
           1  22.500   5.000  12.500  45.000
           2  30.000   7.500   2.500  27.500
           3   7.500   7.500   5.000  52.500
           4   0.000   5.000   7.500  50.000
           5   0.000   0.000   5.000  62.500
           6   0.000   0.000  10.000  67.500
           7   0.000   5.000   2.500  57.500
           8   7.500   5.000   2.500  55.000
           9  10.000   0.000   7.500  52.500
          10   0.000   2.500   2.500  65.000
          11   0.000   0.000   5.000  55.000
          12   0.000   0.000   7.500  55.000
          13   0.000   2.500   0.000  60.000
          14   2.500   5.000  10.000  55.000
          15   7.500   2.500   7.500  55.000
          16   7.500   5.000   7.500  45.000
          17   0.000   0.000   5.000  50.000
          18   0.000   5.000   0.000  52.500
          19   0.000   2.500   2.500  70.000
          20   0.000   0.000   5.000  55.000
          21   0.000   2.500   7.500  70.000
          22   0.000   0.000   7.500  55.000
          23   0.000   2.500   0.000  62.500
          24   0.000   5.000   2.500  60.000
          25   0.000   0.000   0.000  67.500
          26   0.000   5.000  12.500  55.000
          27   0.000   2.500   0.000  65.000
          28   0.000   2.500  10.000  75.000
          29   0.000   2.500  10.000  45.000
          30   0.000   0.000   7.500  60.000
          31   0.000   2.500   7.500  62.500
          32   0.000   5.000   0.000  62.500
          33   0.000   2.500   5.000  42.500
          34   0.000   0.000   7.500  50.000
          35   0.000   5.000   5.000  67.500
          36   0.000   2.500   5.000  60.000

Ways of giving the four key items four different locations: 1,585,080, passing the check: 46,644 (2.943 in 100)
)";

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
    const Shown shown = census(dir, args);
    EXPECT_EQ(shown.status, 1) << args;
    EXPECT_NE(shown.err.find("zidaza-census: "), std::string::npos) << args << ": " << shown.err;
    EXPECT_EQ(shown.out, "") << args;
  }
  EXPECT_EQ(testing::list_dir(dir.path()), (std::vector<std::string>{"err.txt", "out.txt"}));
}

TEST(CensusCommand, MergeOfFilesEqualsOneRun) {
  testing::TempDir dir;
  ASSERT_EQ(census(dir, "--range 1 3000 --threads 1 --json whole.json --svg whole.svg").status, 0);
  ASSERT_EQ(census(dir, "--range 1 1234 --json a.json --threads 2").status, 0);
  ASSERT_EQ(census(dir, "--range 1235 3000 --threads 2 --json b.json --upgrades both").status, 0);
  const Shown merged = census(dir, "--merge b.json a.json --json merged.json");
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(slurp(dir / "merged.json"), slurp(dir / "whole.json"));
  EXPECT_NE(slurp(dir / "whole.svg").find("</svg>"), std::string::npos);
  // Ranges that overlap or leave a gap do not merge.
  ASSERT_EQ(census(dir, "--range 1000 2000 --threads 2 --json c.json").status, 0);
  const Shown overlap = census(dir, "--merge a.json c.json");
  EXPECT_EQ(overlap.status, 1);
  EXPECT_NE(overlap.err.find("overlap"), std::string::npos) << overlap.err;
  ASSERT_EQ(census(dir, "--range 1300 2000 --threads 2 --json d.json").status, 0);
  const Shown gap = census(dir, "--merge a.json d.json");
  EXPECT_EQ(gap.status, 1);
  EXPECT_NE(gap.err.find("gap"), std::string::npos) << gap.err;
}

TEST(CensusCommand, PrintsThePinnedSummary) {
  testing::TempDir dir;
  const Shown shown = census(dir, "--range 1 40 --upgrades off --threads 2");
  ASSERT_EQ(shown.status, 0) << shown.err;
  const std::size_t rate = shown.out.rfind("40 placements in ");
  ASSERT_NE(rate, std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.substr(0, rate), kSummaryOf1To40);
  EXPECT_EQ(shown.err, "");
}

TEST(CensusCommand, UsageVersionAndTheWholeSpace) {
  testing::TempDir dir;
  // Without a range nothing starts: the usage, status 2.
  for (const char* args : {"", "--threads 4", "--json a.json", "--upgrades on"}) {
    const Shown shown = census(dir, args);
    EXPECT_EQ(shown.status, 2) << args;
    EXPECT_EQ(shown.err, kUsage) << args;
    EXPECT_EQ(shown.out, "") << args;
  }
  // --where and --list scan a range too, and name it.
  for (const char* args : {"--where spheres=5", "--list 3", "--list 3 --where 7@g3 --threads 2"}) {
    const Shown shown = census(dir, args);
    EXPECT_EQ(shown.status, 2) << args;
    const std::string option = std::string(args).substr(0, std::string(args).find(' '));
    EXPECT_EQ(shown.err, "zidaza-census: " + option + " needs --range FIRST LAST or --range all\n" +
                             kUsage + kWhereUsage)
        << args;
    EXPECT_EQ(shown.out, "") << args;
  }
  const Shown help = census(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, std::string(kUsage) + kWhereUsage);
  // Every usage line of --where and --list has --range, as it is needed.
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("       zidaza-census --where") ||
        line.starts_with("       zidaza-census --list")) {
      EXPECT_NE(line.find(" --range "), std::string::npos) << line;
      EXPECT_EQ(line.find("[--range"), std::string::npos) << line;
    }
  }
  const Shown version = census(dir, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("zidaza-census ", 0), 0U) << version.out;
  EXPECT_EQ(version.out.back(), '\n');
  EXPECT_EQ(version.err, "");
  // Ten-digit seeds, up to the last one.
  const Shown top = census(dir, "--range 4294967290 4294967295 --threads 2 --upgrades on");
  EXPECT_EQ(top.status, 0) << top.err;
  EXPECT_EQ(top.out.rfind("Seeds 4294967290 to 4294967295, more_upgrades on: 6 seeds\n", 0), 0U)
      << top.out;
  EXPECT_EQ(left_in(dir), std::vector<std::string>{});
}

TEST(CensusCommand, TieAtTheMostIsTheLowestSeedInARunAndInAMerge) {
  testing::TempDir dir;
  // Seeds 3 and 4 both take 20 attempts without upgrades.
  const char* most = "most 20 (seed 3)";
  const Shown single = census(dir, "--range 3 4 --threads 2 --upgrades off");
  ASSERT_EQ(single.status, 0) << single.err;
  EXPECT_NE(single.out.find(most), std::string::npos) << single.out;
  ASSERT_EQ(census(dir, "--range 3 3 --threads 2 --upgrades off --json a.json").status, 0);
  ASSERT_EQ(census(dir, "--range 4 4 --threads 2 --upgrades off --json b.json").status, 0);
  EXPECT_NE(census(dir, "--range 4 4 --threads 2 --upgrades off").out.find("most 20 (seed 4)"),
            std::string::npos);
  for (const char* args : {"--merge a.json b.json", "--merge b.json a.json"}) {
    const Shown merged = census(dir, args);
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_NE(merged.out.find(most), std::string::npos) << args << ": " << merged.out;
  }
}

// Marks every run of the census file `path` partial, as a run stopped right
// after its last seed leaves it.
void mark_partial(const std::filesystem::path& path) {
  nlohmann::ordered_json document = nlohmann::ordered_json::parse(slurp(path));
  document["partial"] = true;
  for (nlohmann::ordered_json& run : document["runs"]) {
    run["partial"] = true;
  }
  std::ofstream(path, std::ios::binary) << document.dump(1) << "\n";
}

TEST(CensusCommand, MergeThatCoversThePartialRunIsComplete) {
  testing::TempDir dir;
  ASSERT_EQ(census(dir, "--range 1 3000 --threads 2 --json whole.json").status, 0);
  ASSERT_EQ(census(dir, "--range 1 1000 --threads 2 --json part.json").status, 0);
  ASSERT_EQ(census(dir, "--range 1001 3000 --threads 2 --json rest.json").status, 0);
  ASSERT_EQ(census(dir, "--range 1 1000 --threads 2 --json first.json").status, 0);
  ASSERT_EQ(census(dir, "--range 1001 3000 --threads 2 --json last.json").status, 0);
  mark_partial(dir / "part.json");
  mark_partial(dir / "last.json");
  // Stopped after seed 1000, then continued from seed 1001 to the end.
  const Shown complete = census(dir, "--merge rest.json part.json --json merged.json");
  EXPECT_EQ(complete.status, 0) << complete.err;
  EXPECT_EQ(complete.out.find("PARTIAL"), std::string::npos) << complete.out;
  EXPECT_EQ(slurp(dir / "merged.json"), slurp(dir / "whole.json"));
  // Ending with a stopped run, the merge is partial itself.
  const Shown partial = census(dir, "--merge first.json last.json --json merged2.json");
  EXPECT_EQ(partial.status, 130) << partial.err;
  EXPECT_NE(partial.out.find("PARTIAL"), std::string::npos);
  const ReadRuns read = read_census_json(slurp(dir / "merged2.json"), "merged2.json");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_TRUE(read->at(0).partial);
}

// The census and --list say which form of the bulk engine placed their seeds,
// as its kernel names itself: the forced one, else the widest that the
// processor's own feature list allows. A merge keeps each part's.
TEST(CensusCommand, NamesTheFormThatRan) {
  testing::TempDir dir;
  const std::string form = expected_form();
  const Shown shown = census(dir, "--range 1 3000 --upgrades both --threads 3 --json c.json");
  ASSERT_EQ(shown.status, 0) << shown.err;
  for (const char* upgrades : {"off", "on"}) {
    EXPECT_NE(shown.out.find(std::string("\nSeeds 1 to 3000, more_upgrades ") + upgrades +
                             ", placed by the bulk engine's form: " + form + "\n"),
              std::string::npos)
        << shown.out;
  }
  const nlohmann::json document = nlohmann::json::parse(slurp(dir / "c.json"));
  ASSERT_EQ(document["runs"].size(), 2U);
  for (const nlohmann::json& run : document["runs"]) {
    EXPECT_EQ(run["forms"], nlohmann::json::array({form})) << run["forms"];
  }
  const Shown list = census(dir, "--range 1 100 --list 2 --upgrades on");
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_TRUE(list.out.ends_with("\nPlaced by the bulk engine's " + form + " form.\n")) << list.out;

  // A part placed elsewhere, by another form.
  const std::string other = form == "portable" ? "sse2" : "portable";
  ASSERT_EQ(census(dir, "--range 3001 4000 --upgrades off --json d.json").status, 0);
  nlohmann::ordered_json part = nlohmann::ordered_json::parse(slurp(dir / "d.json"));
  part["runs"][0]["forms"] = {other};
  std::ofstream(dir / "d.json") << part.dump(1);
  const Shown merged = census(dir, "--merge c.json d.json --json m.json");
  ASSERT_EQ(merged.status, 0) << merged.err;
  const nlohmann::json runs = nlohmann::json::parse(slurp(dir / "m.json"))["runs"];
  std::vector<std::string> both = {form, other};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(runs.at(0)["forms"], nlohmann::json(both));
  EXPECT_EQ(runs.at(1)["forms"], nlohmann::json::array({form}));
  EXPECT_NE(merged.out.find("Seeds 1 to 4000, more_upgrades off, placed by the bulk engine's "
                            "forms: " +
                            both[0] + ", " + both[1] + "\n"),
            std::string::npos)
      << merged.out;
}

// Faults found before the census starts or while its files are written: the
// status, the message on standard error and what is left in the directory.
TEST(CensusCommand, RefusalsAndWriteFailuresLeaveNothingBehind) {
  struct Case {
    const char* what;
    const char* setup;
    const char* args;
    const char* before;
    const char* message;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"json is a directory",
       "mkdir d",
       "--range all --json d",
       "",
       "zidaza-census: cannot write d: it is a directory; nothing was written\n",
       {"d"}},
      {"svg is a directory",
       "mkdir d",
       "--range all --svg d/",
       "",
       "zidaza-census: cannot write d/: it is a directory; nothing was written\n",
       {"d"}},
      {"json and svg one file",
       ":",
       "--range all --json x --svg ./x",
       "",
       "zidaza-census: --json and --svg both name ./x; name two files\n",
       {}},
      {"output is the input",
       "printf '{}' >a.json",
       "--merge a.json --json ./a.json",
       "",
       "zidaza-census: --json ./a.json is also the input a.json of --merge; name another file "
       "for the figures\n",
       {"a.json"}},
      {"output links to the input",
       "printf '{}' >a.json; ln -s a.json l.json",
       "--merge a.json --svg l.json",
       "",
       "zidaza-census: --svg l.json is also the input a.json of --merge; name another file for "
       "the figures\n",
       {"a.json", "l.json"}},
      {"missing input",
       ":",
       "--merge missing.json --json out.json",
       "",
       "zidaza-census: cannot read missing.json: No such file or directory\n",
       {}},
      {"input is a directory",
       "mkdir d",
       "--merge d --json out.json",
       "",
       "zidaza-census: cannot read d: it is a directory\n",
       {"d"}},
      {"input is a FIFO",
       "mkfifo f",
       "--merge f --json out.json",
       "",
       "zidaza-census: cannot read f: not a regular file (a device, FIFO or socket)\n",
       {"f"}},
      {"empty input",
       ": >e.json",
       "--merge e.json --json out.json",
       "",
       "zidaza-census: e.json is empty: not a census file\n",
       {"e.json"}},
      {"input not a census file",
       "printf '{}' >a.json",
       "--merge a.json --json out.json",
       "",
       "zidaza-census: a.json has no list \"runs\": not a census file\n",
       {"a.json"}},
      {"file size limit",
       ":",
       "--range 1 20 --threads 2 --json c.json --svg c.svg",
       "trap '' XFSZ; exec prlimit --fsize=100 ",
       "zidaza-census: cannot write c.json: File too large\n",
       {}},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && " + c.setup).c_str()), 0);
    const Shown shown = census(dir, c.args, c.before);
    EXPECT_EQ(shown.status, 1) << c.what;
    EXPECT_EQ(shown.err, c.message) << c.what;
    // Refused before the census: no figures were printed.
    if (std::string(c.before).empty()) {
      EXPECT_EQ(shown.out, "") << c.what;
    }
    EXPECT_EQ(left_in(dir), c.left) << c.what;
  }
}

TEST(CensusCommand, StandardOutputThatCannotBeWrittenFails) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "the full device is made with mknod, as root";
  }
  testing::TempDir dir;
  // A full device of the test's own, like /dev/full.
  ASSERT_EQ(std::system(("mknod '" + (dir / "full").string() + "' c 1 7").c_str()), 0);
  // A pipe whose reader has gone before the census writes: the census waits
  // for the reader to have closed its end.
  const char* const no_reader = "{ until [ -e closed ]; do sleep 0.01; done; exec ";
  const char* const reader_gone = "2>err.txt; } | (exec <&-; : >closed)";
  struct Case {
    const char* args;
    const char* streams;
    const char* message;
    const char* before = "";
  };
  const Case cases[] = {
      {"--range 1 20 --threads 2 --json c.json", ">full 2>err.txt",
       "zidaza-census: cannot write the summary to standard output: No space left on device (the "
       "files were written)\n"},
      {"--range 1 20 --threads 2", ">full 2>err.txt",
       "zidaza-census: cannot write the summary to standard output: No space left on device\n"},
      {"--help", ">full 2>err.txt",
       "zidaza-census: cannot write to standard output: No space left on device\n"},
      {"--version", ">full 2>err.txt",
       "zidaza-census: cannot write to standard output: No space left on device\n"},
      {"--version", ">&- 2>err.txt",
       "zidaza-census: cannot write to standard output: Bad file descriptor\n"},
      {"--range 1 20 --threads 2 --json c.json", "2>err.txt | true",
       "zidaza-census: cannot write the summary to standard output: Broken pipe (the files were "
       "written)\n"},
      {"--range 1 20", reader_gone,
       "zidaza-census: cannot write the summary to standard output: Broken pipe\n", no_reader},
      // The list goes to standard output by the same way.
      {"--range 1 100 --list 5", ">&- 2>err.txt",
       "zidaza-census: cannot write the list: Bad file descriptor\n"},
      {"--range 1 100 --list 5 --where spheres=4", ">full 2>err.txt",
       "zidaza-census: cannot write the list: No space left on device\n"},
      {"--range 1 100 --list 5 --upgrades both", reader_gone,
       "zidaza-census: cannot write the list: Broken pipe\n", no_reader},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir / "c.json");
    std::filesystem::remove(dir / "closed");
    std::ofstream(dir / "out.txt").close();
    const std::string pipe_status =
        std::string(c.streams).find('|') != std::string::npos ? "; exit \\${PIPESTATUS[0]}" : "";
    const std::string command = "cd '" + dir.path().string() + "' && bash -c \"" + c.before + "'" +
                                ZIDAZA_CENSUS_EXE + "' " + c.args + " " + c.streams + pipe_status +
                                "\"";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << c.args << " " << c.streams;
    EXPECT_EQ(slurp(dir / "err.txt"), c.message) << c.args << " " << c.streams;
    if (std::string(c.args).find("c.json") != std::string::npos) {
      // The figures still reach their file whole.
      const ReadRuns read = read_census_json(slurp(dir / "c.json"), "c.json");
      EXPECT_TRUE(read.ok()) << read.error();
    }
  }
}

TEST(CensusCommand, RefusedRenameSaysWhy) {
  if (!have("strace -V")) {
    GTEST_SKIP() << "strace is not installed";
  }
  struct Case {
    const char* refused;
    const char* message;
    std::size_t left;
  };
  // The rename that puts the finished file in place is refused (by whichever
  // call the C library makes of it); then also the removal of the temporary
  // file, which is named so that the user can remove it.
  const Case cases[] = {
      {"rename,renameat,renameat2",
       "zidaza-census: cannot write c.json: the rename was refused (Operation not permitted), so "
       "the complete file was removed\n",
       0},
      {"rename,renameat,renameat2,unlink,unlinkat",
       "zidaza-census: cannot write c.json: the rename was refused (Operation not permitted), and "
       "the complete file c.json.zidaza-",
       1},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    const Shown shown = census(
        dir, "--range 1 20 --threads 2 --json c.json",
        std::string("exec strace -o /dev/null -qq -E ASAN_OPTIONS=detect_leaks=0 -e trace=") +
            c.refused + " -e inject=" + c.refused + ":error=EPERM ");
    EXPECT_EQ(shown.status, 1) << c.refused;
    EXPECT_EQ(shown.err.rfind(c.message, 0), 0U) << shown.err;
    const std::vector<std::string> left = left_in(dir);
    ASSERT_EQ(left.size(), c.left) << c.refused;
    if (c.left != 0) {
      EXPECT_NE(shown.err.find(left[0] + " could not be removed\n"), std::string::npos)
          << shown.err;
    }
  }
}

// The census and --list start their threads in one place, and a thread that
// cannot start ends either with a message, status 1 and nothing written:
// under a process limit (which binds only other users, so as uid 65534) and
// under a limit of the address space too small for the threads' stacks.
TEST(CensusCommand, ThreadsThatCannotStartAreReported) {
#if defined(__SANITIZE_ADDRESS__) || defined(__has_feature)
#if defined(__SANITIZE_ADDRESS__) || __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer stops the program itself when a thread cannot start";
#endif
#endif
  if (!have("prlimit --version")) {
    GTEST_SKIP() << "needs prlimit";
  }
  if (testing::under_emulation()) {
    GTEST_SKIP() << "the emulated census starts through a script of the build tree";
  }
  const bool as_nobody = geteuid() == 0 && have("setpriv --version");
  testing::TempDir dir;
  // The other user may not reach the build tree (a checkout in a private
  // directory, say), so it runs a copy that it can reach.
  const fs::path copy = fs::temp_directory_path() / ("zidaza-census-" + std::to_string(getpid()));
  fs::copy_file(ZIDAZA_CENSUS_EXE, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const std::string nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  struct Case {
    std::string limit;
    const char* args;
    bool other_user;
  };
  const Case cases[] = {
      {"--nproc=1", "--range 1 1000000 --threads 8", true},
      {"--nproc=3", "--range 1 1000000 --threads 8", true},
      {"--nproc=3", "--range 1 1000000 --threads 8 --list 3 --where spheres=5", true},
      {"--nproc=3", "--range 1 1000000 --threads 8 --list 3", true},
      // 64 stacks of 8 MiB each do not fit in 100 MB.
      {"--as=100000000", "--range 1 100000 --threads 64 --where spheres=5", false},
      {"--as=100000000", "--range 1 100000 --threads 64 --list 3 --where spheres=5", false},
      {"--as=100000000", "--range 1 100000 --threads 64 --list 3 --upgrades both", false},
  };
  for (const Case& c : cases) {
    if (c.other_user && !as_nobody) {
      continue;
    }
    const std::string what = c.limit + " " + c.args;
    const Shown shown =
        census(dir, c.args, (c.other_user ? nobody : "") + "prlimit " + c.limit + " ",
               ">out.txt 2>err.txt", copy.string());
    EXPECT_EQ(shown.status, 1) << what;
    EXPECT_EQ(shown.err.rfind("zidaza-census: cannot start thread ", 0), 0U)
        << what << ": " << shown.err;
    EXPECT_TRUE(shown.err.ends_with(": Resource temporarily unavailable; nothing was written\n"))
        << what << ": " << shown.err;
    EXPECT_EQ(shown.out, "") << what;
    EXPECT_EQ(left_in(dir), std::vector<std::string>{}) << what;
  }
  fs::remove(copy);
}

}  // namespace
}  // namespace zidaza::census
