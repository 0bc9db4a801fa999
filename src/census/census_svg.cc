/*
 * Draws the figures of one or more runs as a single SVG text. census_svg stacks one panel of fixed
 * height per run and, for each, calls heat_map, histogram and sphere_bars, which append their
 * elements to the same string at offsets from the panel's top. The darkest shade is found over all
 * runs before the first panel is drawn, so the heat maps share one scale, while the two bar charts
 * are scaled to their own run.
 */
#include "census/census_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "census/census_text.h"
#include "census/census_where.h"

namespace zidaza::census {
namespace {

// Sizes in SVG units. The offsets ending in Top count from the top of a panel and build on one
// another, so a change to one part moves those below it and adjusts the panel's height.
constexpr int kCell = 22;
constexpr int kLeft = 70;
constexpr int kPlotWidth = engine::NUM_LOCATIONS * kCell;
constexpr int kWidth = kLeft + kPlotWidth + 30;
constexpr int kHeatTop = 50;
constexpr int kHeatHeight = engine::NUM_KEY_ITEMS * kCell;
constexpr int kLegendTop = kHeatTop + kHeatHeight + 44;
constexpr int kBarsTop = kLegendTop + 60;
constexpr int kBarsHeight = 160;
// The 90 holds three lines of text under the bars, the lowest 48 below the axis, and the next
// heading, 12 above its chart.
constexpr int kSpheresTop = kBarsTop + kBarsHeight + 90;
constexpr int kSphereRow = 16;
constexpr int kSpheresHeight = engine::MAX_SPHERES * kSphereRow;
constexpr int kPanel = kSpheresTop + kSpheresHeight + 40;
// The legend's swatches, from no seed to the most seeds of any cell.
constexpr int kSwatches = 6;

// The fill of a cell whose count is `shade` (0 to 1) of the largest.
void add_fill(std::string& svg, double shade) {
  // Shade 0 is white and shade 1 is 30,80,195; 0.5 gives 142,167,225, as the casts drop the
  // fraction.
  add(svg, "fill=\"rgb(%d,%d,%d)\"", static_cast<int>(255 - 225 * shade),
      static_cast<int>(255 - 175 * shade), static_cast<int>(255 - 60 * shade));
}

// A run with no seeds, such as a setting stopped before its first chunk, gets share 0 instead of a
// division by zero.
double share_of(std::uint64_t count, std::uint64_t seeds) {
  return seeds == 0 ? 0 : static_cast<double>(count) / static_cast<double>(seeds);
}

// The largest share of its run's seeds that any cell of any run's heat
// map holds: the darkest shade of every map, so that one shade is one share
// in every run of the file, and two settings compare by eye.
double largest_share(const std::vector<Figures>& runs) {
  double largest = 0;
  for (const Figures& figures : runs) {
    for (std::size_t k = 0; k < engine::NUM_KEY_ITEMS; ++k) {
      for (const auto& counts : figures.item_at_location) {
        largest = std::max(largest, share_of(counts[engine::key_items[k]], figures.seeds));
      }
    }
  }
  return largest;
}

// The shade of `share` on the scale whose darkest is `largest`.
double shade_of(double share, double largest) { return largest > 0 ? share / largest : 0; }

void heat_map(std::string& svg, const Figures& figures, double largest, int top) {
  add(svg,
      "<text x=\"%d\" y=\"%d\" class=\"h\">Where each key item lands (darker: more seeds; "
      "one scale for every run of the file)</text>\n",
      kLeft, top + kHeatTop - 12);
  for (std::size_t k = 0; k < engine::NUM_KEY_ITEMS; ++k) {
    const int y = top + kHeatTop + static_cast<int>(k) * kCell;
    add(svg, "<text x=\"%d\" y=\"%d\" text-anchor=\"end\">item %d</text>\n", kLeft - 6,
        y + kCell - 7, engine::key_items[k]);
    for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
      // The second index is the item's own number, taken from key_items; k is just the row in the
      // picture.
      const std::uint64_t count = figures.item_at_location[loc][engine::key_items[k]];
      const int x = kLeft + static_cast<int>(loc) * kCell;
      add(svg, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" ", x, y, kCell - 1, kCell - 1);
      add_fill(svg, shade_of(share_of(count, figures.seeds), largest));
      add(svg, "><title>item %d at location %zu: %.3f%% of seeds</title></rect>\n",
          engine::key_items[k], loc, 100 * share_of(count, figures.seeds));
    }
  }
  for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; loc += 4) {
    add(svg, "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">%zu</text>\n",
        kLeft + static_cast<int>(loc) * kCell + kCell / 2, top + kHeatTop + kHeatHeight + 14, loc);
  }
  add(svg, "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">location</text>\n",
      kLeft + kPlotWidth / 2, top + kHeatTop + kHeatHeight + 30);
  // The legend: the share of seeds that each shade stands for.
  const int legend = top + kLegendTop;
  add(svg, "<text x=\"%d\" y=\"%d\" text-anchor=\"end\">shades</text>\n", kLeft - 6, legend + 14);
  for (int i = 0; i < kSwatches; ++i) {
    // The six swatches take the shades 0, 0.2 and so on to 1. If the largest share is 0.1, their
    // labels run 0.00%, 2.00% and so on to 10.00%.
    const double shade = static_cast<double>(i) / (kSwatches - 1);
    const int x = kLeft + i * 4 * kCell;
    add(svg, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" stroke=\"#999\" ", x, legend,
        kCell - 1, kCell - 1);
    add_fill(svg, shade);
    add(svg, "/>\n<text x=\"%d\" y=\"%d\">%.2f%%</text>\n", x + kCell + 4, legend + 14,
        100 * shade * largest);
  }
  add(svg, "<text x=\"%d\" y=\"%d\">of seeds with the item there</text>\n",
      kLeft + kSwatches * 4 * kCell, legend + 14);
}

// A step for the scale from 0 to `tallest`: 1, 2 or 5 times a power of ten,
// giving at most five steps.
std::uint64_t scale_step(std::uint64_t tallest) {
  // Tries 1, 2, 5, then 10, 20, 50 and so on. For 730, five steps of 100 reach only 500 but five
  // of 200 reach 1000, so the step is 200.
  std::uint64_t step = 1;
  for (;;) {
    for (const std::uint64_t times : {1U, 2U, 5U}) {
      if (tallest <= 5 * times * step) {
        return times * step;
      }
    }
    step *= 10;
  }
}

void histogram(std::string& svg, const Figures& figures, int top) {
  const AttemptSummary summary = summarize_attempts(figures);
  // Up to the 99th percentile's double, so the tail stays readable.
  const std::size_t shown =
      std::min(figures.attempts.size(), static_cast<std::size_t>(2 * summary.p99 + 2));
  // `shown` is one past the last count drawn: a 99th percentile of 30 gives at most 62, so bars 1
  // to 61. Starting `tallest` at 1 keeps the scale above zero when there are no seeds.
  std::uint64_t tallest = 1;
  for (std::size_t a = 0; a < shown; ++a) {
    tallest = std::max(tallest, figures.attempts[a]);
  }
  std::uint64_t beyond = 0;
  for (std::size_t a = shown; a < figures.attempts.size(); ++a) {
    beyond += figures.attempts[a];
  }
  const std::uint64_t step = scale_step(tallest);
  // Rounded up to a whole number of steps, so that the loop below ends on a line at the very top:
  // 730 with a step of 200 gives 800.
  const std::uint64_t scale_top = (tallest + step - 1) / step * step;
  add(svg,
      "<text x=\"%d\" y=\"%d\" class=\"h\">Seeds by placement attempts: mean %.2f, median %d, "
      "90th %d, 99th %d, max %d</text>\n",
      kLeft, top + kBarsTop - 12, summary.mean, summary.median, summary.p90, summary.p99,
      figures.max_attempts);
  // The plot is split into shown - 1 slots, one per bar. The test keeps that divisor from being
  // zero or, being unsigned, from wrapping round.
  const double width =
      shown <= 1 ? 1 : static_cast<double>(kPlotWidth) / static_cast<double>(shown - 1);
  const int base = top + kBarsTop + kBarsHeight;
  // In SVG y grows downwards, so this height is subtracted from `base`. A count of 730 on a scale
  // to 800 is 160 * 730 / 800 = 146 high.
  const auto height_of = [&](std::uint64_t seeds) {
    return kBarsHeight * static_cast<double>(seeds) / static_cast<double>(scale_top);
  };
  // The scale of seeds, with a faint line at each step.
  for (std::uint64_t seeds = 0; seeds <= scale_top; seeds += step) {
    const double y = base - height_of(seeds);
    add(svg,
        "<line x1=\"%d\" y1=\"%.2f\" x2=\"%d\" y2=\"%.2f\" stroke=\"#ddd\"/>\n"
        "<text class=\"scale\" x=\"%d\" y=\"%.2f\" text-anchor=\"end\">%s</text>\n",
        kLeft, y, kLeft + kPlotWidth, y, kLeft - 6, y + 4, with_commas(seeds).c_str());
  }
  add(svg,
      "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\" transform=\"rotate(-90 %d %d)\">"
      "seeds</text>\n",
      kLeft - 52, base - kBarsHeight / 2, kLeft - 52, base - kBarsHeight / 2);
  for (std::size_t a = 1; a < shown; ++a) {
    const double height = height_of(figures.attempts[a]);
    // Count a fills slot a - 1. Taking 0.3 off the width parts the bars, and the floor of 0.3
    // keeps the width positive when the slots are very narrow.
    add(svg,
        "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#3a6ea5\">"
        "<title>%zu attempts: %s</title></rect>\n",
        kLeft + (static_cast<double>(a) - 1) * width, base - height, std::max(width - 0.3, 0.3),
        height, a, seeds_text(figures.attempts[a]).c_str());
  }
  add(svg, "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#444\"/>\n", kLeft, base,
      kLeft + kPlotWidth, base);
  // A label at 1 and at every tenth (or, for a long axis, fiftieth) count.
  const std::size_t label_step = shown > 100 ? 50 : 10;
  // Gives 1, 10, 20 or 1, 50, 100; simply adding the step to 1 would give 11 and 21.
  for (std::size_t a = 1; a < shown; a = a < label_step ? label_step : a + label_step) {
    add(svg, "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%zu</text>\n",
        kLeft + (static_cast<double>(a) - 0.5) * width, base + 14, a);
  }
  add(svg, "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">attempts</text>\n",
      kLeft + kPlotWidth / 2, base + 30);
  if (beyond == 0) {
    add(svg, "<text x=\"%d\" y=\"%d\">Every seed is shown.</text>\n", kLeft, base + 48);
  } else {
    // The tail that has no bars is told in words; shown - 1 is the last count drawn.
    add(svg,
        "<text x=\"%d\" y=\"%d\">Cut after %zu attempts: %s (%.4f in 100) took more, "
        "up to %d.</text>\n",
        kLeft, base + 48, shown - 1, seeds_text(beyond).c_str(),
        100 * share_of(beyond, figures.seeds), figures.max_attempts);
  }
}

void sphere_bars(std::string& svg, const Figures& figures, int top) {
  // Starts at 1 so that a run with no seeds does not divide by zero. The scale is this run's own,
  // so bar lengths do not compare between panels.
  std::uint64_t most = 1;
  for (const std::uint64_t count : figures.spheres) {
    most = std::max(most, count);
  }
  add(svg,
      "<text x=\"%d\" y=\"%d\" class=\"h\">Seeds by spheres (the steps of key items a "
      "player needs)</text>\n",
      kLeft, top + kSpheresTop - 12);
  // The longest bar ends 200 short of the plot's edge, which leaves room for the figures written
  // after it.
  constexpr int kBarWidth = kPlotWidth - 200;
  // `spheres` is indexed by the number of spheres itself, up to and including MAX_SPHERES, while
  // the rows count from 0; hence the n - 1 in y.
  for (std::int32_t n = 1; n <= engine::MAX_SPHERES; ++n) {
    const std::uint64_t count = figures.spheres[static_cast<std::size_t>(n)];
    const int y = top + kSpheresTop + (n - 1) * kSphereRow;
    const double width = kBarWidth * static_cast<double>(count) / static_cast<double>(most);
    add(svg,
        "<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%d</text>\n"
        "<rect x=\"%d\" y=\"%d\" width=\"%.2f\" height=\"%d\" fill=\"#6a9a3a\">"
        "<title>%d spheres: %s</title></rect>\n"
        "<text x=\"%.2f\" y=\"%d\">%s (%.3f in 100)</text>\n",
        kLeft - 6, y + kSphereRow - 4, n, kLeft, y + 1, width, kSphereRow - 2, n,
        seeds_text(count).c_str(), kLeft + width + 6, y + kSphereRow - 4,
        with_commas(count).c_str(), 100 * share_of(count, figures.seeds));
  }
}

}  // namespace

std::string census_svg(const std::vector<Figures>& runs) {
  std::string svg;
  // With no runs the picture still has the height of one panel, left white.
  const int height = std::max<int>(1, static_cast<int>(runs.size())) * kPanel;
  add(svg,
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
      "font-family=\"sans-serif\" font-size=\"11\">\n",
      kWidth, height);
  svg += "<style>.h{font-size:13px;font-weight:bold}</style>\n";
  // SVG paints in document order, so the background must come before the panels or it would cover
  // them.
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  const double largest = largest_share(runs);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const Figures& figures = runs[r];
    const int top = static_cast<int>(r) * kPanel;
    add(svg,
        "<text x=\"10\" y=\"%d\" font-size=\"15\" font-weight=\"bold\">Seeds %u to %u, "
        "more_upgrades %s: %s%s%s</text>\n",
        top + 22, figures.first, figures.last, upgrades_name(figures.upgrades),
        seeds_text(figures.seeds).c_str(), where_svg_text(figures).c_str(),
        figures.partial ? " (partial)" : "");
    heat_map(svg, figures, largest, top);
    histogram(svg, figures, top);
    sphere_bars(svg, figures, top);
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace zidaza::census
