#include "web/page_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/run_settings.h"
#include "core/seed.h"
#include "core/spoiler_rows.h"
#include "engine/check_code.h"
#include "engine/location_table.h"
#include "support/expected_run.h"
#include "support/parsed_json.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zidaza::web {
namespace {

std::vector<unsigned char> make_image(std::size_t size) {
  std::vector<unsigned char> image(size);
  for (std::size_t i = 0; i < size; ++i) {
    image[i] = static_cast<unsigned char>(i * 131 + 3);
  }
  return image;
}

using testing::any_string_holds;
using testing::Json;
using testing::lists;
using testing::parsed_json;

TEST(RunPage, RefusesAnImageTooSmallAndLeavesItAlone) {
  auto image = make_image(engine::LARGEST_ROM_OFFSET);
  const auto before = image;
  Json report = parsed_json(
      run_page(static_cast<std::int64_t>(image.size()), image, PageSettings{"42"}).report);
  EXPECT_EQ(report["ok"], false) << report;
  EXPECT_TRUE(any_string_holds(report, "Filesize: 90700 bytes.")) << report;
  EXPECT_TRUE(any_string_holds(report, "This is not the expected cartridge image of 131088 bytes"));
  EXPECT_TRUE(any_string_holds(report,
                               "too small to be the expected cartridge image: it has 90700 bytes, "
                               "and it must have more than 90700"))
      << report;
  EXPECT_FALSE(report.contains("seedLine")) << report;
  EXPECT_EQ(image, before);
}

TEST(RunPage, SaysWhenAFileLooksLikeAnImageWithoutItsHeader) {
  const std::string note =
      "At 131072 bytes, this looks like a cartridge image without its 16-byte header: every "
      "item location would then be 16 bytes off and the result would not play. Pick the whole "
      "image, header included.";
  const std::pair<std::size_t, bool> cases[] = {
      {131072, true}, {131071, false}, {131073, false}, {131088, false}};
  for (const auto& [size, noted] : cases) {
    auto image = make_image(size);
    Json report =
        parsed_json(run_page(static_cast<std::int64_t>(size), image, PageSettings{"42"}).report);
    EXPECT_EQ(report["ok"], true) << size << ": " << report;
    EXPECT_EQ(lists(report["messages"], note), noted) << size << ": " << report;
    EXPECT_EQ(any_string_holds(report, "without its 16-byte header"), noted)
        << size << ": " << report;
  }
  // The note follows the size's own lines, and the seed's line ends them.
  auto image = make_image(131072);
  Json report = parsed_json(run_page(131072, image, PageSettings{"42"}).report);
  Json& messages = report["messages"];
  ASSERT_TRUE(messages.is_array() && messages.size() >= 3) << report;
  const std::size_t last = messages.size() - 1;
  EXPECT_TRUE(messages[last - 2].get<std::string>().ends_with("the result keeps its size."))
      << report;
  EXPECT_EQ(messages[last - 1], note) << report;
  EXPECT_EQ(messages[last], "Using userdefined seed: 42") << report;
}

// The seed box's announcement shows its seed as the seed line does, in the
// signed form; the console's own line stays as the console prints it.
TEST(RunPage, ShowsTheBoxsSeedAsTheSeedLineDoes) {
  const std::pair<const char*, const char*> cases[] = {{"4294967295", "-1"},
                                                       {"-1", "-1"},
                                                       {"99999999999", "-1"},
                                                       {"2147483648", "-2147483648"},
                                                       {"42", "42"}};
  for (const auto& [box, shown] : cases) {
    auto image = make_image(131088);
    Json report = parsed_json(run_page(131088, image, PageSettings{box}).report);
    EXPECT_TRUE(lists(report["messages"], std::string("Using userdefined seed: ") + shown))
        << box << ": " << report;
    ASSERT_TRUE(report["seedLine"].is_string()) << box << ": " << report;
    EXPECT_TRUE(report["seedLine"].get<std::string>().starts_with(
        std::string("Your seed number is: ") + shown))
        << box << ": " << report;
  }
}

TEST(RunPage, RefusesAnImageBeyondASigned32BitCount) {
  Json report = parsed_json(run_page(std::int64_t{1} << 31, {}, PageSettings{"42"}).report);
  EXPECT_EQ(report["ok"], false) << report;
  EXPECT_TRUE(any_string_holds(report, "This file has 2147483648 bytes, far too large")) << report;
}

TEST(RunPage, RefusesAFileThatIsNotHeldWhole) {
  auto image = make_image(1000);
  Json report = parsed_json(run_page(131088, image, PageSettings{"42"}).report);
  EXPECT_EQ(report["ok"], false) << report;
  EXPECT_TRUE(any_string_holds(report, "could not be held in memory whole")) << report;
}

TEST(RunPage, StoresThePlacementOfTheSeedAndNothingElse) {
  auto image = make_image(131088);
  const auto before = image;
  PageSettings settings{"42"};
  settings.more_upgrades = engine::MoreUpgrades::on;
  Json report = parsed_json(run_page(131088, image, settings).report);
  ASSERT_EQ(report["ok"], true) << report;
  const engine::Placement placement = testing::expected_placement(42, engine::MoreUpgrades::on);
  std::vector<unsigned char> expected = before;
  for (std::size_t i = 0; i < engine::NUM_LOCATIONS; ++i) {
    expected[static_cast<std::size_t>(engine::rom_offset[i])] = placement[i];
  }
  EXPECT_EQ(image, expected);
  const std::string code = core::check_code_text(engine::check_code(placement));
  EXPECT_EQ(report["checkCode"], code) << report;
  EXPECT_TRUE(lists(report["messages"], "Replacing some missiles with random upgrades.")) << report;
  EXPECT_TRUE(lists(report["messages"], "This is the expected cartridge image.")) << report;
}

TEST(RunPage, ReadsTheSeedAndNamesTheFileAsTheConsoleDoes) {
  struct Case {
    const char* seed_text;
    core::SaveSeed save_seed;
    const char* seed_line;
    const char* output_name;
    bool from_clock;
  };
  // The random seed is 1234 for every case.
  const Case cases[] = {
      {"42", core::SaveSeed::off, "Your seed number is: 42", "zqr.nes", false},
      {"42", core::SaveSeed::on, "Your seed number is: 42", "zqr42.nes", false},
      {"-1", core::SaveSeed::on, "Your seed number is: -1", "zqr-1.nes", false},
      {"4294967296", core::SaveSeed::on, "Your seed number is: -1", "zqr-1.nes", false},
      {"2147483648", core::SaveSeed::on, "Your seed number is: -2147483648", "zqr-2147483648.nes",
       false},
      {" \t+17abc", core::SaveSeed::on, "Your seed number is: 17", "zqr17.nes", false},
      {"", core::SaveSeed::on, "Your seed number is: 1234", "zqr1234.nes", true},
      {"0", core::SaveSeed::on, "Your seed number is: 1234", "zqr1234.nes", true},
      {"0x2A", core::SaveSeed::off, "Your seed number is: 1234", "zqr.nes", true},
      // The box's text is a seed even when it spells an option word or is
      // only blanks: a seed argument that reads as 0.
      {"u", core::SaveSeed::off, "Your seed number is: 1234", "zqr.nes", true},
      {"save_seed", core::SaveSeed::off, "Your seed number is: 1234", "zqr.nes", true},
      {"   ", core::SaveSeed::on, "Your seed number is: 1234", "zqr1234.nes", true},
  };
  for (const Case& c : cases) {
    auto image = make_image(131088);
    PageSettings settings{c.seed_text};
    settings.save_seed = c.save_seed;
    settings.random_seed = 1234;
    Json report = parsed_json(run_page(131088, image, settings).report);
    EXPECT_EQ(report["seedLine"], c.seed_line) << c.seed_text << ": " << report;
    EXPECT_EQ(report["outputName"], c.output_name) << c.seed_text << ": " << report;
    EXPECT_EQ(any_string_holds(report, kRandomSeedNote), c.from_clock) << c.seed_text;
    // Only a typed seed is announced, as only a seed argument is.
    EXPECT_EQ(any_string_holds(report, "Using userdefined seed"), *c.seed_text != '\0')
        << c.seed_text;
    EXPECT_EQ(any_string_holds(report, "Your file will be saved as"),
              c.save_seed == core::SaveSeed::on)
        << c.seed_text;
    EXPECT_EQ(any_string_holds(report, "Using userdefined seed: 0"),
              c.from_clock && *c.seed_text != '\0')
        << c.seed_text;
    EXPECT_FALSE(any_string_holds(report, core::kMoreUpgradesNote)) << c.seed_text;
  }
}

TEST(RunPage, ReportsEveryLocationOfTheSpoiler) {
  auto image = make_image(131088);
  Json report = parsed_json(run_page(131088, image, PageSettings{"42"}).report);
  const engine::Placement placement = testing::expected_placement(42, engine::MoreUpgrades::off);
  Json& rows = report["rows"];
  // One row for each location, in index order, and none beyond.
  ASSERT_TRUE(rows.is_array()) << report;
  ASSERT_EQ(rows.size(), engine::NUM_LOCATIONS) << report;
  const auto expect_row = [&](std::size_t i, const char* offset, int group) {
    EXPECT_EQ(rows[i]["index"], i) << rows[i];
    EXPECT_EQ(rows[i]["offset"], offset) << rows[i];
    EXPECT_EQ(rows[i]["group"], group) << rows[i];
  };
  expect_row(0, "0x6446", 1);
  expect_row(1, "0x6432", 1);
  expect_row(13, "0xA318", 2);
  expect_row(36, "0x122C4", 4);
  // The requirement as codes: "0 7 9 or 0 1" of location 13, "none" of 1.
  EXPECT_EQ(rows[13]["requires"], Json::parse("[[0,7,9],[0,1]]")) << rows[13];
  EXPECT_EQ(rows[1]["requires"], Json::parse("[[]]")) << rows[1];
  EXPECT_EQ(rows[1]["sphere"], 0) << rows[1];
  EXPECT_EQ(report["noRequirement"], "none") << report;
  // The page builds its table from the columns, headings and mark of a
  // missing number that the report carries; every row holds a cell of each
  // column, in their order.
  EXPECT_EQ(report["columns"], Json::parse(R"([
      {"name": "index", "number": true, "heading": "Location"},
      {"name": "offset", "number": false, "heading": "Offset"},
      {"name": "group", "number": true, "heading": "Group"},
      {"name": "item", "number": true, "heading": "Item"},
      {"name": "mark", "number": false, "heading": "Kind"},
      {"name": "requires", "number": false, "heading": "Requires"},
      {"name": "sphere", "number": true, "heading": "Sphere"}])"))
      << report;
  EXPECT_EQ(report["noNumber"], "-") << report;
  EXPECT_EQ(report["playthroughHeading"],
            "Playthrough: the key items that each sphere makes available, and where")
      << report;
  const std::vector<std::string> columns = {"index", "offset",   "group", "item",
                                            "mark",  "requires", "sphere"};
  // Every row holds the seed's pinned code.
  for (std::size_t i = 0; i < engine::NUM_LOCATIONS; ++i) {
    EXPECT_EQ(rows[i]["index"], i) << "location " << i;
    EXPECT_EQ(rows[i]["item"], placement[i]) << "location " << i;
    EXPECT_EQ(testing::keys_of(rows[i]), columns) << "location " << i;
  }
}

// The console's lines, split at its newlines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

struct ParityCase {
  const char* name;
  // The seed box's text; the console gets it as its first argument unless it
  // is empty.
  const char* seed_text;
  engine::MoreUpgrades more_upgrades;
  core::SaveSeed save_seed;
};

constexpr engine::MoreUpgrades kPlain = engine::MoreUpgrades::off;
constexpr engine::MoreUpgrades kUpgrades = engine::MoreUpgrades::on;
constexpr core::SaveSeed kDefaultName = core::SaveSeed::off;
constexpr core::SaveSeed kSeedName = core::SaveSeed::on;

// The form stands for the arguments "SEED u s".
const ParityCase kParityCases[] = {
    {"seed", "42", kPlain, kDefaultName},
    {"both_options", "42", kUpgrades, kSeedName},
    {"minus_one", "-1", kPlain, kSeedName},
    {"largest_seed", "4294967295", kUpgrades, kSeedName},
    {"beyond_32_bits", "99999999999", kPlain, kSeedName},
    {"two_to_the_31", "2147483648", kPlain, kSeedName},
    {"negative", "-42", kUpgrades, kDefaultName},
    {"blanks_sign_and_tail", " \t+17abc", kPlain, kSeedName},
    {"hexadecimal_takes_a_fallback_seed", "0x2A", kPlain, kSeedName},
    {"zero_takes_a_fallback_seed", "0", kUpgrades, kSeedName},
    {"empty_takes_a_fallback_seed", "", kUpgrades, kSeedName},
    {"nothing_at_all", "", kPlain, kDefaultName},
};

// The page's messages are the console's lines for the same arguments: its
// "Filesize" line, then (after the page's own line about the image) every
// line from the argument count to the seed line, but that where the console
// takes the clock's seed the page says that it takes a random one, and that
// the page shows the seed box's seed as the seed line does (4294967295 as
// -1); and the seed line, the name and the patched image are the console's
// too.
TEST(RunPage, ShowsWhatTheConsoleShowsForTheSameArguments) {
  const testing::Bytes input = testing::make_image(131088, 31);
  for (const ParityCase& c : kParityCases) {
    std::vector<std::string> args;
    if (*c.seed_text != '\0') {
      args.emplace_back(c.seed_text);
    }
    if (c.more_upgrades == kUpgrades) {
      args.emplace_back("u");
    }
    if (c.save_seed == kSeedName) {
      args.emplace_back("s");
    }
    testing::TempDir dir;
    testing::write_file(dir / "zq.nes", input);
    const testing::RunResult console = testing::run_program(args, dir.path());
    ASSERT_EQ(console.status, 0) << c.name << ": " << console.err;
    // zidaza version 2.0, "", Trying to read zq.nes, Filesize, Found, "",
    // number of args, the notes, the seed line, the written line.
    const std::vector<std::string> lines = lines_of(console.out);
    ASSERT_GE(lines.size(), 10U) << c.name << ":\n" << console.out;
    ASSERT_EQ(lines[6].rfind("number of args ", 0), 0U) << c.name << ":\n" << console.out;
    const std::string seed_line = lines[lines.size() - 2];
    const std::string written = lines.back();
    ASSERT_EQ(written.size() > 9 ? written.substr(written.size() - 9) : "", " written.") << c.name;
    const std::string output_name = written.substr(0, written.size() - 9);

    // The console's clock seed stands in for the browser's random one.
    PageSettings settings{c.seed_text, c.more_upgrades, c.save_seed};
    settings.random_seed = core::parse_seed(seed_line.substr(seed_line.find(": ") + 2));
    testing::Bytes image = input;
    Json report = parsed_json(run_page(131088, image, settings).report);

    std::vector<std::string> messages = {lines[3], "This is the expected cartridge image."};
    messages.insert(messages.end(), lines.begin() + 7, lines.end() - 2);
    for (std::string& message : messages) {
      const std::string user_seed = "Using userdefined seed: ";
      if (message == core::kClockNote) {
        message = kRandomSeedNote;
      } else if (message.rfind(user_seed, 0) == 0) {
        const long long seed = std::stoll(message.substr(user_seed.size()));
        message = user_seed + std::to_string(seed >= 2147483648LL ? seed - 4294967296LL : seed);
      }
    }
    EXPECT_EQ(report["messages"], Json(messages)) << c.name << ": " << report;
    EXPECT_EQ(report["seedLine"], seed_line) << c.name << ": " << report;
    EXPECT_EQ(report["outputName"], output_name) << c.name << ": " << report;
    EXPECT_EQ(image, testing::read_file(dir / output_name)) << c.name;
  }
}

}  // namespace
}  // namespace zidaza::web
