// The census's picture: its bars, titles and scale against counts made
// from the literal rules, and the note where the histogram is cut.
#include "census/census_svg.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "census/census_run.h"
#include "support/literal_placement.h"
#include "support/literal_rules.h"

namespace zidaza::census {
namespace {

using engine::MoreUpgrades;

std::uint64_t number(const std::string& text) {
  std::string digits;
  for (const char c : text) {
    if (c != ',') {
      digits += c;
    }
  }
  return std::stoull(digits);
}

TEST(CensusSvg, BarsAndTitlesShowTheCountsOfTheLiteralRules) {
  CensusRequest request;
  request.first = 1;
  request.last = 40;
  request.settings = {MoreUpgrades::off};
  CensusProgress progress;
  const std::string svg = census_svg(run_census(request, progress).value_or({}));

  std::map<std::uint64_t, std::uint64_t> attempts;
  std::map<std::int32_t, std::uint64_t> spheres;
  std::map<std::pair<int, int>, std::uint64_t> items;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    const testing::LiteralRun run = testing::literal_placement_for_seed(seed, MoreUpgrades::off);
    ++attempts[static_cast<std::uint64_t>(run.attempts)];
    ++spheres[testing::literal_playthrough(run.placement).num_spheres];
    for (int loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
      ++items[{run.placement[static_cast<std::size_t>(loc)], loc}];
    }
  }

  EXPECT_NE(svg.find(">Seeds 1 to 40, more_upgrades off: 40 seeds</text>"), std::string::npos);
  // Seed 5 takes the most, 146, within twice the 99th percentile: every
  // seed has its bar, one for each count from 1 to 146.
  EXPECT_NE(svg.find(">Every seed is shown.</text>"), std::string::npos);
  const std::regex bar(
      "<rect x=\"([0-9.]+)\" y=\"[0-9.]+\" width=\"[0-9.]+\" height=\"([0-9.]+)\" "
      "fill=\"#3a6ea5\"><title>([0-9]+) attempts: ([0-9,]+) seeds</title>");
  const std::regex scale("<text class=\"scale\" [^>]*>([0-9,]+)</text>");
  std::uint64_t scale_top = 0;
  for (std::sregex_iterator m(svg.begin(), svg.end(), scale), end; m != end; ++m) {
    scale_top = std::max(scale_top, number((*m)[1]));
  }
  ASSERT_GT(scale_top, 0U);
  std::uint64_t expected_a = 1;
  double last_x = -1;
  for (std::sregex_iterator m(svg.begin(), svg.end(), bar), end; m != end; ++m, ++expected_a) {
    const std::uint64_t a = number((*m)[3]);
    const std::uint64_t seeds = number((*m)[4]);
    ASSERT_EQ(a, expected_a);
    EXPECT_EQ(seeds, attempts.count(a) != 0 ? attempts[a] : 0) << a;
    // On the scale of seeds, 160 high.
    EXPECT_NEAR(std::stod((*m)[2]),
                160.0 * static_cast<double>(seeds) / static_cast<double>(scale_top), 0.01)
        << a;
    EXPECT_GT(std::stod((*m)[1]), last_x);
    last_x = std::stod((*m)[1]);
  }
  EXPECT_EQ(expected_a, 147U);
  std::uint64_t tallest = 0;
  for (const auto& [a, seeds] : attempts) {
    tallest = std::max(tallest, seeds);
  }
  // The tallest bar fits the scale, which ends at most one step above it.
  EXPECT_GE(scale_top, tallest);
  EXPECT_LT(scale_top, 2 * tallest);

  for (std::int32_t n = 1; n <= engine::MAX_SPHERES; ++n) {
    const std::string title = "<title>" + std::to_string(n) +
                              " spheres: " + std::to_string(spheres[n]) + " seeds</title>";
    EXPECT_NE(svg.find(title), std::string::npos) << title;
  }
  for (const engine::ItemCode key : engine::key_items) {
    for (int loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
      char title[100];
      std::snprintf(title, sizeof title, "<title>item %d at location %d: %.3f%% of seeds</title>",
                    key, loc, 100.0 * static_cast<double>(items[{key, loc}]) / 40);
      EXPECT_NE(svg.find(title), std::string::npos) << title;
    }
  }
}

TEST(CensusSvg, SaysWhereTheHistogramIsCutAndHowManySeedsLieBeyond) {
  Figures figures;
  figures.first = 1;
  figures.last = 101;
  figures.seeds = 101;
  // 100 seeds of 1 attempt and one of 50: the 99th percentile is 1, so the
  // bars stop after 3 attempts.
  figures.attempts.assign(51, 0);
  figures.attempts[1] = 100;
  figures.attempts[50] = 1;
  figures.attempts_total = 150;
  figures.max_attempts = 50;
  figures.max_attempts_seed = 7;
  const std::string svg = census_svg({figures});
  EXPECT_NE(svg.find(">Cut after 3 attempts: 1 seeds (0.9901 in 100) took more, up to 50.</text>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<title>3 attempts: 0 seeds</title>"), std::string::npos);
  EXPECT_EQ(svg.find("<title>4 attempts:"), std::string::npos);
  // The scale runs from 0 to 100 seeds in steps of 20.
  for (const char* label : {">0<", ">20<", ">40<", ">60<", ">80<", ">100<"}) {
    EXPECT_NE(svg.find(std::string("text-anchor=\"end\"") + label + "/text>"), std::string::npos)
        << label;
  }
}

}  // namespace
}  // namespace zidaza::census
