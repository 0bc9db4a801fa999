/*
 * Turns census figures into the plain-text summary, and words numbers, seed counts and durations.
 * summary_text builds one string: a block per run through add_run, then the key location choices
 * and the rate, then a line per run on the engine forms. Short formatted pieces go through add and
 * its fixed buffer, while the filter line is appended directly. Shares are worked out from the
 * counts only while printing, so a run that counted no seed has to leave add_run before the
 * divisions.
 */
#include "census/census_text.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "census/census_where.h"

namespace zidaza::census {

void add(std::string& text, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  // Stops at 511 bytes and a terminator; a longer result loses its tail without any sign to the
  // caller.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  text += line;
}

namespace {

// `whole` must not be 0. 1 of 8 gives 12.5.
double in_100(std::uint64_t part, std::uint64_t whole) {
  return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

void add_run(std::string& text, const Figures& figures) {
  add(text, "Seeds %u to %u, more_upgrades %s: %s%s\n", figures.first, figures.last,
      upgrades_name(figures.upgrades), seeds_text(figures.seeds).c_str(),
      figures.partial ? " (PARTIAL: stopped before the end of the range)" : "");
  if (const std::string where = where_summary_line(figures); !where.empty()) {
    // Appended directly rather than through add, whose buffer would cut a long filter text.
    text += where + "\n";
  }
  // Every share below divides by the seeds or the attempts, so an empty run ends here, after its
  // heading and filter line.
  if (figures.seeds == 0) {
    text += "\n";
    return;
  }
  const AttemptSummary summary = summarize_attempts(figures);
  add(text,
      "  attempts per seed: mean %.4f, median %d, 90th percentile %d, 99th %d,\n"
      "                     most %d (seed %u)\n",
      summary.mean, summary.median, summary.p90, summary.p99, figures.max_attempts,
      figures.max_attempts_seed);
  // Accepted is seeds over attempts: 250 seeds from 1,000 attempts print 25.0000.
  add(text, "  attempts made: %s, accepted: %.4f in 100\n",
      with_commas(figures.attempts_total).c_str(), in_100(figures.seeds, figures.attempts_total));
  text += "  seeds by spheres:";
  const char* separator = " ";
  // The index is the number of spheres. Empty counts are skipped, and the separator turns into a
  // comma only after the first one printed.
  for (std::size_t n = 0; n < figures.spheres.size(); ++n) {
    if (figures.spheres[n] != 0) {
      add(text, "%s%zu: %s (%.3f in 100)", separator, n, with_commas(figures.spheres[n]).c_str(),
          in_100(figures.spheres[n], figures.seeds));
      separator = ", ";
    }
  }
  text += "\n";
  add(text, "  placement hash: %016" PRIX64 "\n", figures.placement_hash);
  // The column names are fixed text while the cells follow engine::key_items, so both must keep
  // the same order.
  text += "  key items by location, in 100 seeds:\n    location  item 0  item 1  item 7  item 9\n";
  for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
    add(text, "    %8zu", loc);
    for (const engine::ItemCode key : engine::key_items) {
      add(text, "  %6.3f", in_100(figures.item_at_location[loc][key], figures.seeds));
    }
    text += "\n";
  }
  text += "\n";
}

}  // namespace

std::string with_commas(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where a whole group of three digits follows.
    if (i > 0 && (digits.size() - i) % 3 == 0) {
      text += ',';
    }
    text += digits[i];
  }
  return text;
}

std::string seeds_text(std::uint64_t count) {
  return with_commas(count) + (count == 1 ? " seed" : " seeds");
}

std::string duration_text(double seconds) {
  // Rounds before splitting, so 59.6 becomes 60 and prints 0:01:00, never a seconds field of 60.
  // `seconds` must not be negative.
  const auto whole = static_cast<std::uint64_t>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIu64 ":%02" PRIu64 ":%02" PRIu64, whole / 3600,
                whole / 60 % 60, whole % 60);
  return text;
}

std::string summary_text(const std::vector<Figures>& runs, const KeyLocationChoices& choices,
                         double seconds) {
  std::string text;
  for (const Figures& figures : runs) {
    add_run(text, figures);
  }
  add(text,
      "Ways of giving the four key items four different locations: %s, "
      "passing the check: %s (%.3f in 100)\n",
      with_commas(static_cast<std::uint64_t>(choices.ways)).c_str(),
      with_commas(static_cast<std::uint64_t>(choices.passing)).c_str(),
      in_100(static_cast<std::uint64_t>(choices.passing),
             static_cast<std::uint64_t>(choices.ways)));
  // A time of 0 leaves out the rate and with it the division by `seconds`.
  if (seconds > 0) {
    std::uint64_t placed = 0;
    for (const Figures& figures : runs) {
      // A run of a filter placed every seed of its range, not only those
      // it counts.
      placed += seeds_scanned(figures);
    }
    add(text, "%s placements in %.1f s: %.0f a second\n", with_commas(placed).c_str(), seconds,
        static_cast<double>(placed) / seconds);
  }
  for (const Figures& figures : runs) {
    std::string forms;
    for (const std::string& form : figures.forms) {
      forms += (forms.empty() ? "" : ", ") + form;
    }
    // A run without forms prints "forms: none".
    add(text, "Seeds %u to %u, more_upgrades %s, placed by the bulk engine's %s: %s\n",
        figures.first, figures.last, upgrades_name(figures.upgrades),
        figures.forms.size() == 1 ? "form" : "forms", forms.empty() ? "none" : forms.c_str());
  }
  return text;
}

}  // namespace zidaza::census
