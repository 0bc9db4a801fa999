// The JSON spoiler that the page offers beside the patch is the file that
// zidaza-spoiler --json prints for the same seed and options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/parsed_json.h"
#include "support/temp_dir.h"
#include "web/page_run.h"

namespace zidaza::web {
namespace {

// Runs the spoiler program in dir and returns what it printed. args goes into the shell command
// unquoted, so "42 u" arrives as two arguments. Each call overwrites out.json, so one dir can
// serve several calls in turn.
std::string spoiler_json_of(const testing::TempDir& dir, const std::string& args) {
  const std::string command = "cd '" + dir.path().string() + "' && '" ZIDAZA_SPOILER_EXE "' " +
                              args + " --json >out.json 2>/dev/null";
  // std::system returns a wait status, not the exit code, hence the two macros. A failed run is
  // recorded, but the function goes on and returns whatever out.json holds.
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << args;
  // Read as binary so that the comparison is byte for byte.
  std::ifstream file(dir / "out.json", std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(PageSpoilerJson, IsTheSpoilersOwnFile) {
  testing::TempDir dir;
  struct Case {
    const char* seed_text;
    engine::MoreUpgrades more_upgrades;
    core::SaveSeed save_seed;
    const char* spoiler_args;
    const char* name;
  };
  // The program gets the seed as typed, 007 included, but the file name carries the number read
  // from it: zqr7.
  const Case cases[] = {
      {"42", engine::MoreUpgrades::on, core::SaveSeed::off, "42 u", "zqr.spoiler.json"},
      {"-1", engine::MoreUpgrades::off, core::SaveSeed::on, "-1 s", "zqr-1.spoiler.json"},
      {"007", engine::MoreUpgrades::off, core::SaveSeed::on, "007 s", "zqr7.spoiler.json"},
  };
  for (const Case& c : cases) {
    PageSettings settings;
    settings.seed_text = c.seed_text;
    settings.more_upgrades = c.more_upgrades;
    settings.save_seed = c.save_seed;
    // Differs from the seeds of the cases, so a run that took it in place of the typed seed would
    // fail the comparison.
    settings.random_seed = 5;
    testing::Bytes image = testing::make_image(131088);
    const PageResult result = run_page(static_cast<std::int64_t>(image.size()), image, settings);
    EXPECT_EQ(result.spoiler_json, spoiler_json_of(dir, c.spoiler_args)) << c.seed_text;
    EXPECT_EQ(testing::parsed_json(result.report)["spoilerName"], c.name) << result.report;
  }
  // A refused image gives no spoiler.
  PageSettings settings;
  settings.random_seed = 5;
  testing::Bytes small = testing::make_image(1000);
  EXPECT_EQ(run_page(1000, small, settings).spoiler_json, "");
}

// With no seed text set, the seed comes from random_seed, and the spoiler says so: given is null
// and from is fallback, which tells this run apart from one with 99 typed.
TEST(PageSpoilerJson, RandomSeedIsTheFallback) {
  PageSettings settings;
  settings.random_seed = 99;
  testing::Bytes image = testing::make_image(131088);
  const PageResult result = run_page(static_cast<std::int64_t>(image.size()), image, settings);
  testing::Json spoiler = testing::parsed_json(result.spoiler_json);
  // Indexing a missing key of a mutable Json object adds it as null, so without this check the
  // next one would also pass for a spoiler with no given field.
  ASSERT_TRUE(spoiler["seed"].contains("given")) << result.spoiler_json;
  EXPECT_TRUE(spoiler["seed"]["given"].is_null()) << result.spoiler_json;
  EXPECT_EQ(spoiler["seed"]["from"], "fallback") << result.spoiler_json;
  EXPECT_EQ(spoiler["seed"]["value"], 99) << result.spoiler_json;
}

}  // namespace
}  // namespace zidaza::web
