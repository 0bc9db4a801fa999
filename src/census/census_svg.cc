#include "census/census_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "census/census_where.h"

namespace zidaza::census {
namespace {

constexpr int kCell = 22;
constexpr int kLeft = 70;
constexpr int kWidth = kLeft + engine::NUM_LOCATIONS * kCell + 30;
constexpr int kHeatTop = 50;
constexpr int kHeatHeight = engine::NUM_KEY_ITEMS * kCell;
constexpr int kBarsTop = kHeatTop + kHeatHeight + 70;
constexpr int kBarsHeight = 160;
constexpr int kPanel = kBarsTop + kBarsHeight + 50;

[[gnu::format(printf, 2, 3)]] void add(std::string& svg, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  svg += line;
}

void heat_map(std::string& svg, const Figures& figures, int top) {
  double largest = 0;
  for (std::size_t k = 0; k < engine::NUM_KEY_ITEMS; ++k) {
    for (const auto& counts : figures.item_at_location) {
      largest = std::max(largest, static_cast<double>(counts[engine::key_items[k]]));
    }
  }
  add(svg,
      "<text x=\"%d\" y=\"%d\" class=\"h\">Where each key item lands (darker: more seeds)</text>\n",
      kLeft, top + kHeatTop - 12);
  for (std::size_t k = 0; k < engine::NUM_KEY_ITEMS; ++k) {
    const int y = top + kHeatTop + static_cast<int>(k) * kCell;
    add(svg, "<text x=\"%d\" y=\"%d\" text-anchor=\"end\">item %d</text>\n", kLeft - 6,
        y + kCell - 7, engine::key_items[k]);
    for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
      const double count = static_cast<double>(figures.item_at_location[loc][engine::key_items[k]]);
      const double share = figures.seeds == 0 ? 0 : count / static_cast<double>(figures.seeds);
      const double shade = largest == 0 ? 0 : count / largest;
      const int x = kLeft + static_cast<int>(loc) * kCell;
      add(svg,
          "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"rgb(%d,%d,%d)\">"
          "<title>item %d at location %zu: %.3f%% of seeds</title></rect>\n",
          x, y, kCell - 1, kCell - 1, static_cast<int>(255 - 225 * shade),
          static_cast<int>(255 - 175 * shade), static_cast<int>(255 - 60 * shade),
          engine::key_items[k], loc, 100 * share);
    }
  }
  for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; loc += 4) {
    add(svg, "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">%zu</text>\n",
        kLeft + static_cast<int>(loc) * kCell + kCell / 2, top + kHeatTop + kHeatHeight + 14, loc);
  }
  add(svg, "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">location</text>\n",
      kLeft + engine::NUM_LOCATIONS * kCell / 2, top + kHeatTop + kHeatHeight + 30);
}

void histogram(std::string& svg, const Figures& figures, int top) {
  const AttemptSummary summary = summarize_attempts(figures);
  // Up to the 99th percentile's double, so the tail stays readable.
  const std::size_t shown =
      std::min(figures.attempts.size(), static_cast<std::size_t>(2 * summary.p99 + 2));
  std::uint64_t tallest = 1;
  for (std::size_t a = 0; a < shown; ++a) {
    tallest = std::max(tallest, figures.attempts[a]);
  }
  add(svg,
      "<text x=\"%d\" y=\"%d\" class=\"h\">Seeds by placement attempts: mean %.2f, median %d, "
      "90th %d, 99th %d, max %d</text>\n",
      kLeft, top + kBarsTop - 12, summary.mean, summary.median, summary.p90, summary.p99,
      figures.max_attempts);
  const double width = shown <= 1 ? 1
                                  : static_cast<double>(engine::NUM_LOCATIONS * kCell) /
                                        static_cast<double>(shown - 1);
  const int base = top + kBarsTop + kBarsHeight;
  for (std::size_t a = 1; a < shown; ++a) {
    const double height =
        kBarsHeight * static_cast<double>(figures.attempts[a]) / static_cast<double>(tallest);
    add(svg,
        "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#3a6ea5\">"
        "<title>%zu attempts: %llu seeds</title></rect>\n",
        kLeft + (static_cast<double>(a) - 1) * width, base - height, std::max(width - 0.3, 0.3),
        height, a, static_cast<unsigned long long>(figures.attempts[a]));
  }
  add(svg, "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#444\"/>\n", kLeft, base,
      kLeft + engine::NUM_LOCATIONS * kCell, base);
  for (std::size_t a = 1; a<shown; a += shown> 100 ? 50 : 10) {
    add(svg, "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%zu</text>\n",
        kLeft + (static_cast<double>(a) - 0.5) * width, base + 14, a);
  }
  add(svg, "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">attempts</text>\n",
      kLeft + engine::NUM_LOCATIONS * kCell / 2, base + 30);
}

}  // namespace

std::string census_svg(const std::vector<Figures>& runs) {
  std::string svg;
  const int height = std::max<int>(1, static_cast<int>(runs.size())) * kPanel;
  add(svg,
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
      "font-family=\"sans-serif\" font-size=\"11\">\n",
      kWidth, height);
  svg += "<style>.h{font-size:13px;font-weight:bold}</style>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const Figures& figures = runs[r];
    const int top = static_cast<int>(r) * kPanel;
    add(svg,
        "<text x=\"10\" y=\"%d\" font-size=\"15\" font-weight=\"bold\">Seeds %u to %u, "
        "more_upgrades %s: %llu seeds%s%s</text>\n",
        top + 22, figures.first, figures.last, upgrades_name(figures.upgrades),
        static_cast<unsigned long long>(figures.seeds), where_svg_text(figures).c_str(),
        figures.partial ? " (partial)" : "");
    heat_map(svg, figures, top);
    histogram(svg, figures, top);
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace zidaza::census
