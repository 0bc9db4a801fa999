#include "web/page_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/spoiler_rows.h"
#include "engine/check_code.h"
#include "engine/location_table.h"

namespace zidaza::web {
namespace {

std::vector<unsigned char> make_image(std::size_t size) {
  std::vector<unsigned char> image(size);
  for (std::size_t i = 0; i < size; ++i) {
    image[i] = static_cast<unsigned char>(i * 131 + 3);
  }
  return image;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ImageSizeAccepted, NeedsRoomForEveryLocation) {
  const std::int64_t int32_max = 0x7FFFFFFF;
  const std::array<std::pair<std::int64_t, bool>, 7> cases = {{
      {0, false},
      {engine::LARGEST_ROM_OFFSET, false},
      {engine::LARGEST_ROM_OFFSET + 1, true},
      {131088, true},
      {131089, true},
      {int32_max, true},
      {int32_max + 1, false},
  }};
  for (const auto& [size, accepted] : cases) {
    EXPECT_EQ(image_size_accepted(size), accepted) << size;
  }
}

TEST(RandomizeImage, RefusesAnImageTooSmallAndLeavesItAlone) {
  auto image = make_image(engine::LARGEST_ROM_OFFSET);
  const auto before = image;
  const std::string report =
      randomize_image(static_cast<std::int64_t>(image.size()), image, PageSettings{"42"});
  EXPECT_TRUE(contains(report, "\"ok\":false")) << report;
  EXPECT_TRUE(contains(report, "Filesize: 90700 bytes.")) << report;
  EXPECT_TRUE(contains(report, "This is not the expected cartridge image of 131088 bytes"));
  EXPECT_TRUE(contains(report,
                       "too small to be the expected cartridge image: it has 90700 bytes, "
                       "and it must have more than 90700"))
      << report;
  EXPECT_FALSE(contains(report, "seedLine")) << report;
  EXPECT_EQ(image, before);
}

TEST(RandomizeImage, RefusesAnImageBeyondASigned32BitCount) {
  const std::string report = randomize_image(std::int64_t{1} << 31, {}, PageSettings{"42"});
  EXPECT_TRUE(contains(report, "\"ok\":false")) << report;
  EXPECT_TRUE(contains(report, "This file has 2147483648 bytes, far too large")) << report;
}

TEST(RandomizeImage, RefusesAFileThatIsNotHeldWhole) {
  auto image = make_image(1000);
  const std::string report = randomize_image(131088, image, PageSettings{"42"});
  EXPECT_TRUE(contains(report, "\"ok\":false")) << report;
  EXPECT_TRUE(contains(report, "could not be held in memory whole")) << report;
}

TEST(RandomizeImage, StoresThePlacementOfTheSeedAndNothingElse) {
  auto image = make_image(131088);
  const auto before = image;
  PageSettings settings{"42"};
  settings.more_upgrades = engine::MoreUpgrades::on;
  const std::string report = randomize_image(131088, image, settings);
  ASSERT_TRUE(contains(report, "\"ok\":true")) << report;
  const engine::Placement placement = engine::placement_for_seed(42, engine::MoreUpgrades::on);
  std::vector<unsigned char> expected = before;
  for (std::size_t i = 0; i < engine::NUM_LOCATIONS; ++i) {
    expected[static_cast<std::size_t>(engine::rom_offset[i])] = placement[i];
  }
  EXPECT_EQ(image, expected);
  const std::string code = core::check_code_text(engine::check_code(placement));
  EXPECT_TRUE(contains(report, "\"checkCode\":\"" + code + "\"")) << report;
  EXPECT_TRUE(contains(report, "\"Replacing some missiles with random upgrades.\"")) << report;
  EXPECT_TRUE(contains(report, "\"This is the expected cartridge image.\"")) << report;
}

TEST(RandomizeImage, ReadsTheSeedAndNamesTheFileAsTheConsoleDoes) {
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
  };
  for (const Case& c : cases) {
    auto image = make_image(131088);
    PageSettings settings{c.seed_text};
    settings.save_seed = c.save_seed;
    settings.random_seed = 1234;
    const std::string report = randomize_image(131088, image, settings);
    EXPECT_TRUE(contains(report, std::string("\"seedLine\":\"") + c.seed_line + "\""))
        << c.seed_text << ": " << report;
    EXPECT_TRUE(contains(report, std::string("\"outputName\":\"") + c.output_name + "\""))
        << c.seed_text << ": " << report;
    EXPECT_EQ(contains(report, std::string(kRandomSeedNote)), c.from_clock) << c.seed_text;
    // Only a typed seed is announced, as only a seed argument is.
    EXPECT_EQ(contains(report, "Using userdefined seed"), *c.seed_text != '\0') << c.seed_text;
    EXPECT_EQ(contains(report, "Your file will be saved as"), c.save_seed == core::SaveSeed::on);
  }
}

TEST(RandomizeImage, ReportsEveryLocationOfTheSpoiler) {
  auto image = make_image(131088);
  const std::string report = randomize_image(131088, image, PageSettings{"42"});
  const engine::Placement placement = engine::placement_for_seed(42, engine::MoreUpgrades::off);
  EXPECT_TRUE(contains(report, "{\"index\":0,\"offset\":\"0x6446\",\"group\":1,\"item\":" +
                                   std::to_string(placement[0]) + ","))
      << report;
  EXPECT_TRUE(contains(report, "{\"index\":13,\"offset\":\"0xA318\",\"group\":2,")) << report;
  EXPECT_TRUE(contains(report, "\"requires\":\"0 7 9 or 0 1\",\"sphere\":")) << report;
  EXPECT_TRUE(contains(report, "{\"index\":36,\"offset\":\"0x122C4\",\"group\":4,")) << report;
  EXPECT_FALSE(contains(report, "\"index\":37")) << report;
}

}  // namespace
}  // namespace zidaza::web
