// The census's picture: its bars, titles and scale against counts made
// from the literal rules, the note where the histogram is cut, and one
// shade scale for the heat maps of every run of a file.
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
      "fill=\"#3a6ea5\"><title>([0-9]+) attempts: ([0-9,]+) (seeds?)</title>");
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
    EXPECT_EQ((*m)[5], seeds == 1 ? "seed" : "seeds") << a;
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
                              " spheres: " + std::to_string(spheres[n]) +
                              (spheres[n] == 1 ? " seed</title>" : " seeds</title>");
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
  EXPECT_NE(svg.find(">Cut after 3 attempts: 1 seed (0.9901 in 100) took more, up to 50.</text>"),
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

// The fill and the title of the heat map's cell of key item `item` at
// `location` in the panel of run `run` (0 the first), read from the markup.
struct Cell {
  std::string fill;
  std::string title;
};
Cell heat_cell(const std::string& svg, int run, int item, int location) {
  const std::regex cell("fill=\"(rgb\\([0-9,]+\\))\"><title>item " + std::to_string(item) +
                        " at location " + std::to_string(location) + ": ([^<]*)</title>");
  std::sregex_iterator m(svg.begin(), svg.end(), cell);
  for (int i = 0; i < run && m != std::sregex_iterator(); ++i) {
    ++m;
  }
  return m == std::sregex_iterator() ? Cell{} : Cell{(*m)[1], (*m)[2]};
}

TEST(CensusSvg, HeatMapsShareOneShadeScaleAndCountsReadAsInTheText) {
  // Three runs of different sizes: item 0 at location 3 in 40 in 100 seeds
  // of the first two, item 1 at location 5 in 80 in 100 seeds of the
  // second, the most of any cell; a run of one seed with item 7 at location
  // 9 (100 in 100) and nothing else.
  std::vector<Figures> runs(3);
  runs[0].first = 1;
  runs[0].last = 100000;
  runs[0].seeds = 100000;
  runs[0].item_at_location[3][0] = 40000;
  runs[1].first = 1;
  runs[1].last = 2500;
  runs[1].upgrades = MoreUpgrades::on;
  runs[1].seeds = 2500;
  runs[1].item_at_location[3][0] = 1000;
  runs[1].item_at_location[5][1] = 2000;
  runs[2].first = 7;
  runs[2].last = 7;
  runs[2].seeds = 1;
  runs[2].item_at_location[9][7] = 1;
  for (Figures& figures : runs) {
    figures.attempts.assign(2, 0);
    figures.attempts[1] = figures.seeds;
    figures.attempts_total = figures.seeds;
    figures.max_attempts = 1;
    figures.spheres[3] = figures.seeds;
  }
  const std::string svg = census_svg(runs);
  for (const char* heading : {">Seeds 1 to 100000, more_upgrades off: 100,000 seeds</text>",
                              ">Seeds 1 to 2500, more_upgrades on: 2,500 seeds</text>",
                              ">Seeds 7 to 7, more_upgrades off: 1 seed</text>"}) {
    EXPECT_NE(svg.find(heading), std::string::npos) << heading;
  }
  EXPECT_NE(svg.find("<title>3 spheres: 100,000 seeds</title>"), std::string::npos);
  EXPECT_NE(svg.find("<title>1 attempts: 1 seed</title>"), std::string::npos);

  // One share, one shade, in whichever run: 40 in 100 of 100,000 seeds and
  // of 2,500 look alike, and lighter than the 80 in 100 of the second run.
  const Cell forty_first = heat_cell(svg, 0, 0, 3);
  const Cell forty_second = heat_cell(svg, 1, 0, 3);
  const Cell eighty = heat_cell(svg, 1, 1, 5);
  const Cell whole = heat_cell(svg, 2, 7, 9);
  EXPECT_EQ(forty_first.title, "40.000% of seeds");
  EXPECT_EQ(forty_second.title, "40.000% of seeds");
  EXPECT_EQ(eighty.title, "80.000% of seeds");
  EXPECT_EQ(whole.title, "100.000% of seeds");
  EXPECT_FALSE(forty_first.fill.empty());
  EXPECT_EQ(forty_first.fill, forty_second.fill);
  EXPECT_NE(forty_first.fill, eighty.fill);
  EXPECT_NE(eighty.fill, whole.fill);
  // An empty cell is white in every run; the darkest shade, 100 in 100, is
  // the third run's alone.
  EXPECT_EQ(heat_cell(svg, 0, 9, 0).fill, "rgb(255,255,255)");
  EXPECT_EQ(heat_cell(svg, 2, 9, 0).fill, "rgb(255,255,255)");
  // Each run's legend names the same shares, up to the largest of the file.
  const std::regex legend(">([0-9.]+)%</text>");
  std::vector<std::string> labels;
  for (std::sregex_iterator m(svg.begin(), svg.end(), legend), end; m != end; ++m) {
    labels.push_back((*m)[1]);
  }
  ASSERT_EQ(labels.size(), 18U);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(labels[i], labels[i % 6]) << i;
  }
  EXPECT_EQ(labels[0], "0.00");
  EXPECT_EQ(labels[5], "100.00");
}

}  // namespace
}  // namespace zidaza::census
