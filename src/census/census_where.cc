/*
 * Lists the first seeds of a range that pass a filter, and supplies the filter checks and wording
 * for the census itself. list_matching_seeds settles one start, then for each setting has
 * list_seeds scan and list_text word the result. list_seeds cuts the range into rounds of chunks;
 * scan_round gives each chunk a thread and merges the finds in scan order, so a list that runs to
 * its end does not depend on the number of threads. The threads write only to slots of their own
 * and watch a common stop flag. The scan relies on a start within the range, which where_conflict
 * checks for --from.
 */
#include "census/census_where.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>

#include "census/census_text.h"
#include "census/census_workers.h"
#include "core/race_line.h"
#include "core/seed.h"
#include "core/spoiler_rows.h"
#include "engine/check_code.h"
#include "engine/playthrough.h"
#include "files/start_up.h"

namespace zidaza::census {
namespace {

// Keeps the placed seeds that pass the filter, in the order given.
class ListSink final : public bulk::PlacementSink {
 public:
  // Both arguments are kept as references, so the filter and the vector must outlive the sink. In
  // scan_round they belong to the request and to the thread's own slot.
  ListSink(const std::optional<core::SeedFilter>& filter, std::vector<ListedSeed>& found)
      : filter_(filter), found_(found) {}

  void take(std::span<const bulk::PlacedSeed> placed) override {
    for (const bulk::PlacedSeed& seed : placed) {
      if (counts(filter_, seed)) {
        found_.push_back({seed.seed, seed.attempts, seed.placement});
      }
    }
  }

 private:
  const std::optional<core::SeedFilter>& filter_;
  std::vector<ListedSeed>& found_;
};

// One stretch of seeds that a list scans in order, both ends included.
struct Stretch {
  // 64 bits wide so that the position after the last 32-bit seed, 4294967296, still fits and loops
  // over a stretch can end.
  std::uint64_t first = 0;
  std::uint64_t last = 0;
};

// Scans the chunks of one `round` on a thread each and adds what they found
// to `result` in scan order. Returns whether the scan goes on: not when a
// stop came (result.interrupted) or the list is whole. Fails with why a
// thread could not start.
core::Result<bool> scan_round(const ListRequest& request, const std::vector<Stretch>& round,
                              unsigned threads, const std::function<bool()>& stop,
                              ListResult& result) {
  // The seeds a thread places between two looks at the stop flag: all the
  // threads together hold some 2^18 seeds between looks, so that a stop
  // takes a fraction of a second however many threads there are.
  const std::uint64_t piece_seeds = std::clamp<std::uint64_t>((1U << 18) / threads, 128, 4096);
  // One slot per chunk here and in the two vectors below, so the threads need no lock. The flags
  // are chars because neighbours in a vector of bool share storage, and writing them from several
  // threads would be a data race.
  std::vector<std::vector<ListedSeed>> found(round.size());
  // Each chunk goes in pieces, between which its thread looks at the stop
  // flag.
  std::vector<char> whole(round.size(), 0);
  std::vector<std::string_view> ran(round.size());
  std::atomic<bool> stopped{false};
  const core::Status started = run_workers(
      static_cast<unsigned>(round.size()),
      [&](unsigned t) {
        ListSink sink(request.filter, found[t]);
        // `piece` is 64 bits wide, so stepping past seed 4294967295 ends the loop instead of
        // wrapping to 0. With 256 threads a piece is 2^18 / 256 = 1024 seeds, so a chunk of 65536
        // takes 64 pieces; with 8 threads the upper bound of 4096 applies and it takes 16.
        for (std::uint64_t piece = round[t].first; piece <= round[t].last; piece += piece_seeds) {
          // Relaxed order is enough, as the flag only asks the thread to leave and hands over no
          // other data. Leaving here keeps whole[t] at 0, which tells the merge that the chunk has
          // gaps.
          if (stopped.load(std::memory_order_relaxed)) {
            return;
          }
          // The last piece is cut to the end of the chunk, so that no seed of the next thread's
          // chunk is placed twice.
          const std::uint64_t end = std::min(piece + piece_seeds - 1, round[t].last);
          ran[t] =
              bulk::place_seeds(static_cast<std::uint32_t>(piece), static_cast<std::uint32_t>(end),
                                request.upgrades, sink, request.unit)
                  .name;
        }
        // The bulk engine hands seeds over in no particular order.
        std::sort(found[t].begin(), found[t].end(),
                  [](const ListedSeed& a, const ListedSeed& b) { return a.seed < b.seed; });
        // Set only after every piece is placed and the finds are sorted, since the merge takes a
        // chunk with this flag as complete and in order.
        whole[t] = 1;
      },
      stopped,
      [&] {
        // The caller's `stop` is asked here and passed on through the flag, so the worker threads
        // never call it themselves.
        if (stop()) {
          stopped = true;
        }
      },
      std::chrono::milliseconds(10));
  // Leaves before the merge, so `result` gains nothing from a round whose threads did not all
  // start.
  if (!started) {
    return core::failure(started.error());
  }
  // Merges in chunk order, not in the order the threads finished. If chunk 1 was stopped, the
  // finds of a whole chunk 2 are dropped too, because seeds before them may not have been looked
  // at.
  for (std::size_t t = 0; t < round.size(); ++t) {
    // The first chunk that placed anything names the form, and later rounds keep that name. A
    // chunk stopped before its first piece has an empty name and leaves the field open.
    if (result.form.empty()) {
      result.form = ran[t];
    }
    if (whole[t] == 0) {
      // Stopped in this chunk: what was found counts up to the chunk before
      // it, which the scan order leaves whole.
      result.interrupted = true;
      return false;
    }
    for (const ListedSeed& seed : found[t]) {
      result.found.push_back(seed);
      // Seeds that the round found beyond this one are discarded. In a chunk that starts at 1000,
      // a last wanted seed of 1005 adds 6 to the count, although the threads placed more.
      if (result.found.size() == request.wanted) {
        // Counted up to the seed that made the list whole.
        result.scanned += seed.seed - round[t].first + 1;
        return false;
      }
    }
    result.scanned += round[t].last - round[t].first + 1;
  }
  return true;
}

}  // namespace

// The extern declaration in the header gives this const pointer external linkage; without it the
// name would be private to this source.
const char* const kWhereUsage =
    "Seeds with a property:\n"
    "       zidaza-census --where FILTER --range FIRST LAST|all [--upgrades ...] [--json FILE]\n"
    "       zidaza-census --list N [--where FILTER] [--from SEED | --random] --range ...\n"
    "--where counts only the seeds that pass FILTER, conditions separated by commas,\n"
    "all of which must hold: spheres=5 (also >=, <=), attempts>=300 (also =, <=),\n"
    "7@26 (item 7 at location 26), 7@g3 (item 7 in group 3), 0:s2 (key item 0 first\n"
    "available in sphere 2), code=17A4A444 (the check code), each of them after !\n"
    "for not. --list N prints the first N seeds of the range that pass, from the\n"
    "first seed, from SEED, or from a random seed, wrapping around to the start.\n";

core::Status where_conflict(const WhereOptions& options, std::uint32_t first, std::uint32_t last,
                            bool merge, bool files) {
  // The checks run in turn and the first conflict is the one reported. `list` at 0 stands for a
  // plain census, which has no starting seed to choose.
  if ((options.from || options.random) && options.list == 0) {
    return core::failure("--from and --random choose where --list starts, and go only with it");
  }
  if (options.from && options.random) {
    return core::failure("choose one of --from and --random");
  }
  // list_start hands --from on unchanged and list_seeds splits the range at it, so a seed outside
  // the range has to be refused here.
  if (options.from && (*options.from < first || *options.from > last)) {
    return core::failure("--from " + std::to_string(*options.from) + " lies outside the range " +
                         std::to_string(first) + " to " + std::to_string(last));
  }
  if (merge && (options.filter || options.list != 0)) {
    return core::failure(
        "--where and --list scan seeds and cannot go with --merge, whose files say their own "
        "filter");
  }
  if (files && options.list != 0) {
    return core::failure("--list prints its seeds and writes no --json or --svg file");
  }
  return {};
}

std::string where_text(const std::optional<core::SeedFilter>& filter) {
  return filter ? core::filter_text(*filter) : "";
}

// Without a filter every seed counts. ListSink asks this for each placed seed, so a list selects
// by this same test.
bool counts(const std::optional<core::SeedFilter>& filter, const bulk::PlacedSeed& placed) {
  return !filter || core::filter_passes(*filter, placed.placement, placed.attempts);
}

// Compares each run with the first, which is enough to show that all are equal. No runs at all is
// no mismatch. The filters are compared as text, so the same filter must be written the same way
// in each run.
core::Status filter_mismatch(const std::vector<Figures>& runs) {
  for (const Figures& run : runs) {
    if (run.filter != runs.front().filter) {
      const auto name = [](const std::string& filter) {
        return filter.empty() ? std::string("of every seed") : "where " + filter;
      };
      return core::failure("the census files count different seeds: a run " +
                           name(runs.front().filter) + " and a run " + name(run.filter) +
                           "; only runs of the same filter add up");
    }
  }
  return {};
}

std::string where_svg_text(const Figures& figures) {
  if (figures.filter.empty()) {
    return "";
  }
  std::string text = " where ";
  // Each character is replaced in a single pass, so the ampersand that an escape brings in is not
  // escaped again.
  for (const char c : figures.filter) {
    text += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  }
  return text;
}

std::uint64_t seeds_scanned(const Figures& figures) {
  // Widened before adding 1: the range 0 to 4294967295 gives 4294967296, which 32 bits would turn
  // into 0.
  return std::uint64_t{figures.last} + 1 - figures.first;
}

std::string where_summary_line(const Figures& figures) {
  if (figures.filter.empty()) {
    return "";
  }
  const std::uint64_t scanned = seeds_scanned(figures);
  // Stays empty when no seed was scanned, which leaves the share out of the line and avoids a
  // division by 0.
  char share[32] = "";
  if (scanned > 0) {
    std::snprintf(share, sizeof share, " (%.3f in 100)",
                  100.0 * static_cast<double>(figures.seeds) / static_cast<double>(scanned));
  }
  return "  where " + figures.filter + ": " + with_commas(figures.seeds) + " of the " +
         with_commas(scanned) + " seeds of the range pass" + share +
         "; the figures below are theirs";
}

std::uint32_t list_start(const WhereOptions& options, std::uint32_t first, std::uint32_t last) {
  if (options.from) {
    return *options.from;
  }
  if (options.random) {
    std::random_device device;
    // The first draw is widened before the shift, so the two draws fill the upper and lower halves
    // of a 64-bit seed.
    std::mt19937_64 generator(std::uint64_t{device()} << 32 | device());
    // The distribution includes both ends, so the last seed of the range can come up too. It needs
    // `first` not above `last`.
    return static_cast<std::uint32_t>(
        std::uniform_int_distribution<std::uint64_t>(first, last)(generator));
  }
  return first;
}

core::Result<ListResult> list_seeds(
    const ListRequest& request, const std::function<bool()>& stop,
    const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
  ListResult result;
  result.upgrades = request.upgrades;
  result.start = request.start;
  // The scan order as one or two stretches. For the range 100 to 999 from 500 they are 500 to 999,
  // then 100 to 499. A start at `first` needs no second stretch, and the condition keeps the
  // subtraction from going below 0.
  std::vector<Stretch> stretches = {{request.start, request.last}};
  if (request.start > request.first) {
    stretches.push_back({request.first, std::uint64_t{request.start} - 1});
  }
  // At least one thread, as scan_round divides by this number and a round without chunks would
  // never advance `next`.
  const unsigned threads = std::max(1U, request.threads);
  // Rounds start small, so that a common property is found at once, and
  // grow, so that a rare one keeps every thread busy.
  std::uint64_t chunk = 1024;
  // Chunks double each round from 1024 and reach this limit at the seventh. The size carries over
  // into the second stretch. With 4 threads the first full round covers 4096 seeds.
  constexpr std::uint64_t kLargestChunk = 1U << 16;
  for (const Stretch& stretch : stretches) {
    std::uint64_t next = stretch.first;
    while (next <= stretch.last) {
      // Asked before each round as well, so that a stop is noticed even when rounds are too short
      // for the check inside scan_round.
      if (stop()) {
        result.interrupted = true;
        return result;
      }
      // The chunks of one round, in scan order, one per thread.
      std::vector<Stretch> round;
      for (unsigned t = 0; t < threads && next <= stretch.last; ++t) {
        // Chunks follow each other without gap or overlap, which the merge needs to count seeds
        // correctly. Near the end of a stretch a round may hold fewer chunks than there are
        // threads.
        const std::uint64_t end = std::min(next + chunk - 1, stretch.last);
        round.push_back({next, end});
        next = end + 1;
      }
      const core::Result<bool> goes_on = scan_round(request, round, threads, stop, result);
      if (!goes_on) {
        return core::failure(goes_on.error());
      }
      // False covers both a full list and a stop; result.interrupted tells them apart.
      if (!*goes_on) {
        return result;
      }
      progress(result.scanned, result.found.size());
      chunk = std::min(chunk * 2, kLargestChunk);
    }
  }
  return result;
}

std::string list_text(const ListResult& result, std::uint32_t first, std::uint32_t last,
                      const WhereOptions& options) {
  // The filter and the wanted number come from `options`, not from `result`, so pass the same
  // options that the scan was made with.
  const std::string where =
      options.filter ? "where " + core::filter_text(*options.filter) : std::string("every seed");
  std::string text = "Seeds " + std::to_string(first) + " to " + std::to_string(last) +
                     ", more_upgrades " + upgrades_name(result.upgrades) + ", " + where +
                     ", from seed " + std::to_string(result.start) + ": the first " +
                     with_commas(options.list) + " that pass\n";
  text += "       seed  options  check code  spheres  race line\n";
  for (const ListedSeed& seed : result.found) {
    const std::uint32_t code = engine::check_code(seed.placement);
    // The seed as zidaza's seed line shows it, as the race line has it:
    // what a racer types, whichever form the range is counted in.
    char line[160];
    // Eleven columns hold the longest signed 32-bit seed, -2147483648. The widths match the column
    // names above, so change both together.
    std::snprintf(line, sizeof line, "%11" PRId32 "  %-7s  %-10s  %7d  ",
                  core::signed_seed(seed.seed),
                  result.upgrades == engine::MoreUpgrades::on ? "u" : "-",
                  core::check_code_text(code).c_str(), engine::count_spheres(seed.placement));
    text += line;
    text += core::race_line(seed.seed, result.upgrades, code);
    text += '\n';
  }
  // The stop is tested first, since a stopped scan may also have found nothing or too little, and
  // the lines below speak for the whole range. A full list gets none of these lines.
  if (result.interrupted) {
    text += "Stopped after " + with_commas(result.scanned) + " seeds, with " +
            with_commas(result.found.size()) + " found.\n";
  } else if (result.found.empty()) {
    text += "No seed of the range passes: none of its " + with_commas(result.scanned) + " seeds.\n";
  } else if (result.found.size() < options.list) {
    text += "No other seed of the range passes: " + with_commas(result.found.size()) + " of its " +
            with_commas(result.scanned) + " seeds do.\n";
  }
  if (!result.form.empty()) {
    text += "Placed by the bulk engine's " + result.form + " form.\n";
  }
  return text;
}

core::ExitStatus list_matching_seeds(std::uint32_t first, std::uint32_t last,
                                     const std::vector<engine::MoreUpgrades>& settings,
                                     unsigned threads, bulk::VectorUnit unit,
                                     const WhereOptions& options,
                                     const std::function<bool()>& stop) {
  // Chosen once before the loop, so with --random the lists of all settings start at the same
  // seed.
  const std::uint32_t start = list_start(options, first, last);
  const bool show = isatty(STDERR_FILENO) == 1;
  // A pointer rather than a string: GCC 12 sees a false overlap in the
  // assignment of a string's text.
  const char* separator = "";
  for (const engine::MoreUpgrades upgrades : settings) {
    // The values fill ListRequest by position. The first three share one type, so a swap of them
    // would compile and scan the wrong seeds.
    const core::Result<ListResult> listed =
        list_seeds({first, last, start, upgrades, options.filter, options.list, threads, unit},
                   stop, [show](std::uint64_t scanned, std::uint64_t found) {
                     if (show) {
                       std::fprintf(stderr, "\r%s seeds looked at, %s found   ",
                                    with_commas(scanned).c_str(), with_commas(found).c_str());
                     }
                   });
    if (show) {
      // Returns to the start of the line and erases it, so that the progress text does not mix
      // with the list or an error message.
      std::fprintf(stderr, "\r\033[K");
    }
    if (!listed) {
      // The separator is still empty until a list has been written, so it also tells which of the
      // two endings is true.
      std::fprintf(stderr, "zidaza-census: %s; %s\n", listed.error().c_str(),
                   *separator == '\0' ? "nothing was written" : "the list stops here");
      return core::ExitStatus::failure;
    }
    const ListResult& result = *listed;
    std::string text = separator;
    text += list_text(result, first, last, options);
    if (!files::write_standard_output(text)) {
      std::fprintf(stderr, "zidaza-census: cannot write the list: %s\n", std::strerror(errno));
      return core::ExitStatus::failure;
    }
    separator = "\n";
    // Tested after writing, so a stopped scan still prints the seeds it found; the remaining
    // settings are not scanned.
    if (result.interrupted) {
      return core::ExitStatus::interrupted;
    }
  }
  return core::ExitStatus::success;
}

}  // namespace zidaza::census
