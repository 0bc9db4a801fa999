// The page's words for racers: the race line, the patch's name, the seed
// box's notes, and what a run reports beside the image.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/image.h"
#include "core/ips_patch.h"
#include "core/playthrough_text.h"
#include "core/race_line.h"
#include "core/spoiler_rows.h"
#include "engine/check_code.h"
#include "engine/location_table.h"
#include "support/parsed_json.h"
#include "web/page_run.h"

namespace zidaza::web {
namespace {

using testing::Json;
using testing::lists;
using testing::parsed_json;

// The seed is shown as a signed 32-bit number, so 4294967295 appears as -1. The check code is
// padded to eight upper-case hexadecimal digits, so 0xABCD becomes 0000ABCD. The u stands in the
// line only with more upgrades on.
TEST(RaceLine, GivesTheSeedAsTheSeedLineShowsIt) {
  EXPECT_EQ(core::race_line(42, engine::MoreUpgrades::on, 0x17A4A444U),
            "zidaza 42 u, check code 17A4A444");
  EXPECT_EQ(core::race_line(4294967295U, engine::MoreUpgrades::off, 0xABCDU),
            "zidaza -1, check code 0000ABCD");
}

// Only the extension gives way: the minus of a negative seed stays in the name, and a name without
// an extension gets .ips added at its end.
TEST(PatchName, ReplacesTheImagesExtension) {
  EXPECT_EQ(patch_name("zqr.nes"), "zqr.ips");
  EXPECT_EQ(patch_name("zqr-2147483648.nes"), "zqr-2147483648.ips");
  EXPECT_EQ(patch_name("odd"), "odd.ips");
}

// A number typed just as the seed is shown needs no note, so 42 and -1 have none while 007 does.
// -4294967295 gives 4294967296 - 4294967295 = 1. A number too large for 32 bits is not wrapped:
// 99999999999 reads as -1. The remark about options follows more_upgrades but not abc, though
// neither holds a digit.
TEST(SeedNote, SaysHowTheBoxIsReadWhenThatIsNotPlain) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"42", ""},
      {"-1", ""},
      {"-2147483648", ""},
      {"4294967295",
       "Read as -1, the same seed: the console shows seeds from 2147483648 on as negative."},
      {"2147483648",
       "Read as -2147483648, the same seed: the console shows seeds from "
       "2147483648 on as negative."},
      {"-4294967295", "Read as 1: a minus sign counts back from 4294967296."},
      {"42 u",
       "Read as 42. The rest, \" u\", is ignored; options are ticked below, not typed here."},
      {"3.7", "Read as 3. The rest, \".7\", is ignored; options are ticked below, not typed here."},
      {"007", "Read as 7."},
      {" +42", "Read as 42."},
      {"abc", "No digits in \"abc\": a random seed is taken."},
      {"more_upgrades",
       "No digits in \"more_upgrades\": a random seed is taken. Options are ticked below, not "
       "typed here."},
      {"0", "Read as 0, so a random seed is taken."},
      {"0x2A",
       "Read as 0, so a random seed is taken. The rest, \"x2A\", is ignored; options are ticked "
       "below, not typed here."},
      {"-0", "Read as 0, so a random seed is taken."},
      {"99999999999", "Read as -1, as the console reads a number too large for 32 bits."},
  };
  for (const auto& [text, note] : cases) {
    EXPECT_EQ(seed_note(text), note) << text;
  }
}

TEST(RunPage, ReportsTheShareAndTheRandomSeed) {
  std::vector<unsigned char> image(core::EXPECTED_IMAGE_SIZE, 0x41);
  // The text 0 asks for a random seed, so the run must take random_seed, set below, in its place.
  PageSettings settings{"0"};
  settings.more_upgrades = engine::MoreUpgrades::on;
  settings.save_seed = core::SaveSeed::on;
  // Above 2147483647, so the signed form differs from the value: 3000000000 - 4294967296 =
  // -1294967296.
  settings.random_seed = 3000000000U;
  const PageResult result = run_page(core::EXPECTED_IMAGE_SIZE, image, settings);
  Json report = parsed_json(result.report);
  // Worked out by the engine from the seed itself, so that the check code, playthrough and patch
  // are compared with something other than the report.
  const engine::Placement placement =
      engine::placement_for_seed(3000000000U, engine::MoreUpgrades::on);
  const std::string code = core::check_code_text(engine::check_code(placement));
  EXPECT_TRUE(lists(report["messages"], "Generating a random seed.")) << report;
  EXPECT_EQ(report["seedLine"], "Your seed number is: -1294967296") << report;
  EXPECT_EQ(report["seed"], -1294967296) << report;
  EXPECT_EQ(report["moreUpgrades"], true) << report;
  // The share link's fragment, with the options of the form.
  EXPECT_EQ(report["run"], "-1294967296u") << report;
  // Save seed adds the s here, while the run and the race line carry only the u.
  EXPECT_EQ(report["shareFragment"], "seed=-1294967296&u&s") << report;
  EXPECT_EQ(report["raceLine"], "zidaza -1294967296 u, check code " + code) << report;
  EXPECT_EQ(report["patchName"], "zqr-1294967296.ips") << report;
  EXPECT_EQ(report["playthrough"], Json(core::playthrough_lines(placement))) << report;
  // Every location of a seed's layout has a sphere.
  Json& rows = report["rows"];
  // Both checks end the test on failure, since the loop and rows[1] below rely on an array of full
  // length.
  ASSERT_TRUE(rows.is_array()) << report;
  ASSERT_EQ(rows.size(), engine::NUM_LOCATIONS) << report;
  for (Json& row : rows) {
    EXPECT_TRUE(row["sphere"].is_number_integer()) << row;
  }
  EXPECT_EQ(rows[1]["index"], 1) << report;
  // The patch is made against the file as picked, before it was changed.
  EXPECT_EQ(
      result.patch,
      core::ips_patch(std::vector<unsigned char>(core::EXPECTED_IMAGE_SIZE, 0x41), placement));
}

// The refusal still comes as a report that parses, with ok false, and the patch is empty, not a
// partial one.
TEST(RunPage, MakesNoPatchForARefusedImage) {
  std::vector<unsigned char> image(1000);
  const PageResult result = run_page(1000, image, PageSettings{"42"});
  EXPECT_EQ(parsed_json(result.report)["ok"], false) << result.report;
  EXPECT_TRUE(result.patch.empty());
}

}  // namespace
}  // namespace zidaza::web
