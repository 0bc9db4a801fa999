// The page's report and the JSON spoiler beside its patch, read with a JSON
// library and checked against the pinned placements and the rules read
// literally, apart from any program that writes the same documents.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/location_table.h"
#include "support/literal_rules.h"
#include "support/pinned_placements.h"
#include "support/temp_dir.h"
#include "web/page_run.h"

namespace zidaza::web {
namespace {

using Json = nlohmann::json;

// The 32-bit FNV-1a hash of the codes, as the check code is defined.
std::string expected_check_code(const engine::Placement& placement) {
  // The start value and the multiplier are those of 32-bit FNV, and the product must wrap modulo
  // 2^32, which uint32_t gives. A first code of 0 turns the start value into 0x050C5D1F.
  std::uint32_t hash = 2166136261U;
  for (const engine::ItemCode code : placement) {
    hash = (hash ^ code) * 16777619U;
  }
  // Eight digits and the closing null; %08X keeps leading zeros, as in 0858E235.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", hash);
  return text;
}

// Capital digits without padding, so an offset of 25670 reads 0x6446.
std::string offset_hex(std::size_t loc) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(engine::rom_offset[loc]));
  return text;
}

// Locations 0 to 8 form group 1, 9 to 25 group 2, 26 to 30 group 3 and the rest group 4; each
// bound is the first location of the next group.
std::int64_t group_of(std::size_t loc) { return loc < 9 ? 1 : loc < 26 ? 2 : loc < 31 ? 3 : 4; }

// Each pinned seed typed in the box as its signed form, with the seed's own
// file name every other time.
TEST(PageJson, ReportAndSpoilerHoldThePinnedLayout) {
  bool seed_named = false;
  for (const testing::PinnedPlacement& pinned : testing::kPinnedPlacements) {
    // Flipped before use, so the first pinned seed gets the file name that holds the seed.
    seed_named = !seed_named;
    const bool upgrades = pinned.more_upgrades == engine::MoreUpgrades::on;
    // Seeds are pinned unsigned but typed and shown signed: 4294967295 becomes "-1", and its file
    // name zqr-1.nes.
    const std::string seed = std::to_string(static_cast<std::int32_t>(pinned.seed));
    SCOPED_TRACE(seed + (upgrades ? " u" : "") + (seed_named ? " s" : ""));
    const std::string output = seed_named ? "zqr" + seed + ".nes" : "zqr.nes";
    const std::string code = expected_check_code(pinned.placement);
    const std::string race_line =
        "zidaza " + seed + (upgrades ? " u" : "") + ", check code " + code;
    const testing::LiteralPlaythrough literal = testing::literal_playthrough(pinned.placement);

    PageSettings settings;
    settings.seed_text = seed;
    settings.more_upgrades = pinned.more_upgrades;
    settings.save_seed = seed_named ? core::SaveSeed::on : core::SaveSeed::off;
    settings.random_seed = 5;
    testing::Bytes image = testing::make_image(131088);
    const PageResult result = run_page(static_cast<std::int64_t>(image.size()), image, settings);

    // The false makes parse give a discarded value instead of throwing, so a report that is not
    // JSON fails the next check with its text printed.
    const Json report = Json::parse(result.report, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << result.report;
    EXPECT_EQ(report.at("ok"), true);
    EXPECT_EQ(report.at("seedLine"), "Your seed number is: " + seed);
    EXPECT_EQ(report.at("seed"), static_cast<std::int32_t>(pinned.seed));
    EXPECT_EQ(report.at("moreUpgrades"), upgrades);
    EXPECT_EQ(report.at("outputName"), output);
    // The patch and the spoiler replace the four characters ".nes": zqr42.nes gives zqr42.ips and
    // zqr42.spoiler.json.
    EXPECT_EQ(report.at("patchName"), output.substr(0, output.size() - 4) + ".ips");
    EXPECT_EQ(report.at("spoilerName"), output.substr(0, output.size() - 4) + ".spoiler.json");
    EXPECT_EQ(report.at("checkCode"), code);
    EXPECT_EQ(report.at("raceLine"), race_line);
    const Json& rows = report.at("rows");
    ASSERT_EQ(rows.size(), std::size_t{engine::NUM_LOCATIONS});
    for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
      EXPECT_EQ(rows[loc].at("index"), loc);
      EXPECT_EQ(rows[loc].at("offset"), offset_hex(loc)) << loc;
      EXPECT_EQ(rows[loc].at("group"), group_of(loc)) << loc;
      EXPECT_EQ(rows[loc].at("item"), pinned.placement[loc]) << loc;
      // A negative sphere in the literal playthrough must appear as null, not as a number. Both
      // arms are wrapped in Json because the conditional needs one type for them.
      EXPECT_EQ(rows[loc].at("sphere"),
                literal.sphere[loc] < 0 ? Json(nullptr) : Json(literal.sphere[loc]))
          << loc;
    }

    const Json spoiler = Json::parse(result.spoiler_json, nullptr, false);
    ASSERT_FALSE(spoiler.is_discarded()) << result.spoiler_json;
    EXPECT_EQ(spoiler.at("format"), 1);
    EXPECT_EQ(spoiler.at("source"), "seed");
    EXPECT_EQ(spoiler.at("seed").at("given"), seed);
    EXPECT_EQ(spoiler.at("seed").at("from"), "argument");
    // The spoiler carries the seed both ways: for 4294967295, value is 4294967295 and signed is
    // -1, whereas the report's seed is the signed form.
    EXPECT_EQ(spoiler.at("seed").at("value"), pinned.seed);
    EXPECT_EQ(spoiler.at("seed").at("signed"), static_cast<std::int32_t>(pinned.seed));
    EXPECT_EQ(spoiler.at("options").at("more_upgrades"), upgrades);
    EXPECT_EQ(spoiler.at("options").at("save_seed"), seed_named);
    EXPECT_EQ(spoiler.at("options").at("pretend"), false);
    EXPECT_EQ(spoiler.at("output_name"), output);
    EXPECT_EQ(spoiler.at("race_line"), race_line);
    EXPECT_EQ(spoiler.at("check_code"), code);
    EXPECT_EQ(spoiler.at("num_spheres"), literal.num_spheres);
    // The member must be present and null: at throws when the key is missing.
    EXPECT_EQ(spoiler.at("image"), nullptr);
    const Json& locations = spoiler.at("locations");
    ASSERT_EQ(locations.size(), std::size_t{engine::NUM_LOCATIONS});
    for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
      EXPECT_EQ(locations[loc].at("code"), pinned.placement[loc]) << loc;
      // The spheres come from the same literal playthrough as those of the report's rows, so the
      // two documents are also held to agree with each other.
      EXPECT_EQ(locations[loc].at("sphere"),
                literal.sphere[loc] < 0 ? Json(nullptr) : Json(literal.sphere[loc]))
          << loc;
    }
  }
}

}  // namespace
}  // namespace zidaza::web
