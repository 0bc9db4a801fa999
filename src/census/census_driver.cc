#include "census/census_driver.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "census/census_figures.h"
#include "census/census_json.h"
#include "census/census_run.h"
#include "census/census_svg.h"
#include "census/census_where.h"
#include "files/platform.h"
#include "files/replacing.h"

namespace zidaza::census {
namespace {

using engine::MoreUpgrades;

constexpr const char* kUsage =
    "usage: zidaza-census [--range FIRST LAST] [--upgrades off|on|both] [--threads N]\n"
    "                     [--json FILE] [--svg FILE]\n"
    "       zidaza-census --merge A.json B.json ... [--json FILE] [--svg FILE]\n"
    "Places every seed from FIRST to LAST (default 1 to 4294967295; seed 0 is\n"
    "never a run's seed) with more_upgrades off, on or both (default both), and\n"
    "prints exact figures; --merge adds up census files of ranges that meet.\n";

struct Options {
  std::uint32_t first = 1;
  std::uint32_t last = 0xFFFFFFFFU;
  std::vector<MoreUpgrades> settings = {MoreUpgrades::off, MoreUpgrades::on};
  unsigned threads = 0;
  std::string json;
  std::string svg;
  std::vector<std::string> merge;
  bool help = false;
  WhereOptions where;
};

// A whole decimal number from `lowest` to `highest`, nothing else.
std::optional<std::uint64_t> read_number(const char* text, std::uint64_t lowest,
                                         std::uint64_t highest) {
  if (*text == '\0' || std::strlen(text) > 10) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') {
      return std::nullopt;
    }
    value = value * 10 + static_cast<std::uint64_t>(*c - '0');
  }
  if (value < lowest || value > highest) {
    return std::nullopt;
  }
  return value;
}

// Reads the options; on a fault, the message to print.
std::string read_options(std::span<char*> args, Options& options) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string option = args[i];
    const std::size_t left = args.size() - i - 1;
    if (option == "--help" || option == "-h") {
      options.help = true;
    } else if (option == "--range") {
      if (left < 2) {
        return "--range needs two seeds, FIRST and LAST";
      }
      const auto first = read_number(args[i + 1], 1, 0xFFFFFFFFU);
      const auto last = read_number(args[i + 2], 1, 0xFFFFFFFFU);
      if (!first || !last || *first > *last) {
        return std::string("--range ") + args[i + 1] + " " + args[i + 2] +
               ": the seeds must be whole numbers from 1 to 4294967295, the first not above "
               "the last";
      }
      options.first = static_cast<std::uint32_t>(*first);
      options.last = static_cast<std::uint32_t>(*last);
      i += 2;
    } else if (option == "--upgrades") {
      const std::string value = left >= 1 ? args[i + 1] : "";
      if (value == "off") {
        options.settings = {MoreUpgrades::off};
      } else if (value == "on") {
        options.settings = {MoreUpgrades::on};
      } else if (value == "both") {
        options.settings = {MoreUpgrades::off, MoreUpgrades::on};
      } else {
        return "--upgrades needs off, on or both";
      }
      ++i;
    } else if (option == "--threads") {
      const auto threads = left >= 1 ? read_number(args[i + 1], 1, 4096) : std::nullopt;
      if (!threads) {
        return "--threads needs a number of threads from 1 to 4096";
      }
      options.threads = static_cast<unsigned>(*threads);
      ++i;
    } else if (option == "--json" || option == "--svg") {
      if (left < 1 || args[i + 1][0] == '\0') {
        return option + " needs a file name";
      }
      (option == "--json" ? options.json : options.svg) = args[i + 1];
      ++i;
    } else if (option == "--merge") {
      for (; i + 1 < args.size() && std::strncmp(args[i + 1], "--", 2) != 0; ++i) {
        options.merge.emplace_back(args[i + 1]);
      }
      if (options.merge.empty()) {
        return "--merge needs census files, written with --json";
      }
    } else if (const WhereArgument where = read_where_option(args, i, options.where); where.taken) {
      if (!where.error.empty()) {
        return where.error;
      }
    } else {
      return "unknown argument " + option;
    }
  }
  return "";
}

// A file of the output, made in a temporary file beside it and put in its
// place only when it is whole, so that it is written whole or not at all.
class OutputFile {
 public:
  explicit OutputFile(std::string path) : path_(std::move(path)) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() {
    if (temporary_) {
      files::close_file(temporary_->descriptor);
      files::remove_file(temporary_->path);
    }
  }

  // Creates the temporary file; the message on failure, else "". Done
  // before the census, so that a long run does not end with nowhere to go.
  std::string open() {
    temporary_ = files::create_temporary_beside(path_);
    if (!temporary_) {
      return "cannot create a file beside " + path_ + ": " + std::strerror(errno);
    }
    return "";
  }

  // Writes `text` whole and puts the file in place; the message on failure,
  // else "".
  std::string commit(const std::string& text) {
    const std::optional<files::FileStatus> existing =
        files::file_status(path_, files::Links::no_follow);
    const files::ReplaceResult result = files::write_and_replace(
        {reinterpret_cast<const unsigned char*>(text.data()), text.size()}, *temporary_, path_,
        existing && existing->kind == files::FileKind::regular ? &*existing : nullptr);
    // write_and_replace closes the file, and removes it on failure.
    temporary_.reset();
    if (!result.done) {
      return "cannot write " + path_ + ": " + std::strerror(result.cause);
    }
    return "";
  }

 private:
  std::string path_;
  std::optional<files::TemporaryFile> temporary_;
};

// Set by the handler of Ctrl-C.
volatile sig_atomic_t g_interrupted = 0;

extern "C" void on_interrupt(int /*signal*/) { g_interrupted = 1; }

// Catches the first Ctrl-C (or termination request); a second one ends the
// program at once, as usual.
void catch_interrupts() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

std::string with_commas(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3) {
    digits.insert(static_cast<std::size_t>(i), ",");
  }
  return digits;
}

std::string duration_text(double seconds) {
  const auto whole = static_cast<std::uint64_t>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIu64 ":%02" PRIu64 ":%02" PRIu64, whole / 3600,
                whole / 60 % 60, whole % 60);
  return text;
}

// Runs the census, drawing the progress line on standard error when it is a
// terminal, until done or interrupted.
std::vector<Figures> run_with_progress(const CensusRequest& request) {
  CensusProgress progress;
  std::vector<Figures> result;
  std::thread census([&] { result = run_census(request, progress); });
  const std::uint64_t total =
      (std::uint64_t{request.last} - request.first + 1) * request.settings.size();
  const bool show = isatty(STDERR_FILENO) == 1;
  const auto start = std::chrono::steady_clock::now();
  auto shown = start;
  bool drew = false;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (g_interrupted != 0) {
      progress.stop = true;
    }
    const std::uint64_t placed = progress.placed.load();
    if (placed >= total || progress.stop) {
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (show && now - shown >= std::chrono::milliseconds(500)) {
      shown = now;
      const double seconds = std::chrono::duration<double>(now - start).count();
      const double rate = static_cast<double>(placed) / seconds;
      const double left = rate > 0 ? static_cast<double>(total - placed) / rate : 0;
      std::fprintf(stderr, "\r%5.1f%% %s of %s placements, %.2f million/s, %s left   ",
                   100.0 * static_cast<double>(placed) / static_cast<double>(total),
                   with_commas(placed).c_str(), with_commas(total).c_str(), rate / 1e6,
                   duration_text(left).c_str());
      drew = true;
    }
  }
  census.join();
  if (drew) {
    std::fprintf(stderr, "\n");
  }
  return result;
}

void print_summary(const std::vector<Figures>& runs, const KeyLocationChoices& choices,
                   double seconds) {
  for (const Figures& figures : runs) {
    const AttemptSummary summary = summarize_attempts(figures);
    std::printf("Seeds %u to %u, more_upgrades %s: %s seeds%s\n", figures.first, figures.last,
                upgrades_name(figures.upgrades), with_commas(figures.seeds).c_str(),
                figures.partial ? " (PARTIAL: stopped before the end of the range)" : "");
    if (const std::string where = where_summary_line(figures); !where.empty()) {
      std::printf("%s\n", where.c_str());
    }
    if (figures.seeds == 0) {
      std::printf("\n");
      continue;
    }
    std::printf(
        "  attempts per seed: mean %.4f, median %d, 90th percentile %d, 99th %d,\n"
        "                     most %d (seed %u)\n",
        summary.mean, summary.median, summary.p90, summary.p99, figures.max_attempts,
        figures.max_attempts_seed);
    std::printf(
        "  attempts made: %s, accepted: %.4f in 100\n", with_commas(figures.attempts_total).c_str(),
        100.0 * static_cast<double>(figures.seeds) / static_cast<double>(figures.attempts_total));
    std::printf("  seeds by spheres:");
    const char* separator = " ";
    for (std::size_t n = 0; n < figures.spheres.size(); ++n) {
      if (figures.spheres[n] != 0) {
        std::printf(
            "%s%zu: %s (%.3f in 100)", separator, n, with_commas(figures.spheres[n]).c_str(),
            100.0 * static_cast<double>(figures.spheres[n]) / static_cast<double>(figures.seeds));
        separator = ", ";
      }
    }
    std::printf("\n");
    std::printf("  placement hash: %016" PRIX64 "\n", figures.placement_hash);
    std::printf(
        "  key items by location, in 100 seeds:\n    location  item 0  item 1  item 7  item 9\n");
    for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
      std::printf("    %8zu", loc);
      for (const engine::ItemCode key : engine::key_items) {
        std::printf("  %6.3f", 100.0 * static_cast<double>(figures.item_at_location[loc][key]) /
                                   static_cast<double>(figures.seeds));
      }
      std::printf("\n");
    }
    std::printf("\n");
  }
  std::printf(
      "Ways of giving the four key items four different locations: %s, "
      "passing the check: %s (%.3f in 100)\n",
      with_commas(static_cast<std::uint64_t>(choices.ways)).c_str(),
      with_commas(static_cast<std::uint64_t>(choices.passing)).c_str(),
      100.0 * static_cast<double>(choices.passing) / static_cast<double>(choices.ways));
  if (seconds > 0) {
    std::uint64_t placed = 0;
    for (const Figures& figures : runs) {
      placed += seeds_scanned(figures);
    }
    std::printf("%s placements in %.1f s: %.0f a second\n", with_commas(placed).c_str(), seconds,
                static_cast<double>(placed) / seconds);
  }
}

core::ExitStatus fail(const std::string& message) {
  std::fprintf(stderr, "zidaza-census: %s\n", message.c_str());
  return core::ExitStatus::failure;
}

// Reads the census files and adds up the runs of each setting, which must
// cover ranges that meet; the message on a fault, else "".
std::string merge_files(const std::vector<std::string>& names, std::vector<Figures>& merged) {
  std::vector<Figures> runs;
  for (const std::string& name : names) {
    std::ifstream file(name, std::ios::binary);
    std::ostringstream text;
    if (!file || !(text << file.rdbuf())) {
      return "cannot read " + name + ": " + std::strerror(errno);
    }
    ReadRuns read = read_census_json(text.str(), name);
    if (!read.error.empty()) {
      return read.error;
    }
    runs.insert(runs.end(), read.runs.begin(), read.runs.end());
  }
  if (const std::string mismatch = filter_mismatch(runs); !mismatch.empty()) {
    return mismatch;
  }
  for (const MoreUpgrades upgrades : {MoreUpgrades::off, MoreUpgrades::on}) {
    std::vector<Figures> same;
    for (const Figures& run : runs) {
      // A run of a filter may count no seed of a range that it covered.
      if (run.upgrades == upgrades && run.last >= run.first) {
        same.push_back(run);
      }
    }
    if (same.empty()) {
      continue;
    }
    std::sort(same.begin(), same.end(),
              [](const Figures& a, const Figures& b) { return a.first < b.first; });
    Figures total = same.front();
    for (std::size_t i = 1; i < same.size(); ++i) {
      if (std::uint64_t{total.last} + 1 != same[i].first) {
        char text[200];
        std::snprintf(
            text, sizeof text, "with more_upgrades %s, the ranges %u to %u and %u to %u %s",
            upgrades_name(upgrades), total.last >= same[i].first ? same[i - 1].first : total.first,
            total.last, same[i].first, same[i].last,
            total.last >= same[i].first ? "overlap" : "leave a gap between them");
        return text;
      }
      total = merge_figures(total, same[i]);
    }
    merged.push_back(total);
  }
  if (merged.empty()) {
    return "the census files hold no seeds";
  }
  return "";
}

}  // namespace

core::ExitStatus run(std::span<char*> args) {
  Options options;
  const std::string fault = read_options(args, options);
  if (!fault.empty()) {
    std::fprintf(stderr, "zidaza-census: %s\n%s%s", fault.c_str(), kUsage, kWhereUsage);
    return core::ExitStatus::failure;
  }
  if (options.help) {
    std::printf("%s%s", kUsage, kWhereUsage);
    return core::ExitStatus::success;
  }
  if (const std::string conflict =
          where_conflict(options.where, options.first, options.last, !options.merge.empty(),
                         !options.json.empty() || !options.svg.empty());
      !conflict.empty()) {
    std::fprintf(stderr, "zidaza-census: %s\n%s%s", conflict.c_str(), kUsage, kWhereUsage);
    return core::ExitStatus::failure;
  }
  if (options.where.list != 0) {
    catch_interrupts();
    return list_matching_seeds(
        options.first, options.last, options.settings,
        options.threads != 0 ? options.threads : std::max(1U, std::thread::hardware_concurrency()),
        options.where, [] { return g_interrupted != 0; });
  }
  // Where the figures go is settled first: a census can take half an hour.
  std::optional<OutputFile> json_file;
  std::optional<OutputFile> svg_file;
  if (!options.json.empty()) {
    json_file.emplace(options.json);
    if (const std::string error = json_file->open(); !error.empty()) {
      return fail(error);
    }
  }
  if (!options.svg.empty()) {
    svg_file.emplace(options.svg);
    if (const std::string error = svg_file->open(); !error.empty()) {
      return fail(error);
    }
  }

  std::vector<Figures> runs;
  double seconds = 0;
  if (!options.merge.empty()) {
    if (const std::string error = merge_files(options.merge, runs); !error.empty()) {
      return fail(error);
    }
  } else {
    CensusRequest request;
    request.first = options.first;
    request.last = options.last;
    request.settings = options.settings;
    request.threads =
        options.threads != 0 ? options.threads : std::max(1U, std::thread::hardware_concurrency());
    request.unit = bulk::widest_vector_unit();
    request.where = options.where.filter;
    catch_interrupts();
    const auto start = std::chrono::steady_clock::now();
    runs = run_with_progress(request);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  const KeyLocationChoices choices = count_key_location_choices();
  print_summary(runs, choices, seconds);
  std::fflush(stdout);
  if (json_file) {
    if (const std::string error = json_file->commit(census_json(runs, choices)); !error.empty()) {
      return fail(error);
    }
  }
  if (svg_file) {
    if (const std::string error = svg_file->commit(census_svg(runs)); !error.empty()) {
      return fail(error);
    }
  }
  const bool partial =
      std::any_of(runs.begin(), runs.end(), [](const Figures& f) { return f.partial; });
  return partial ? core::ExitStatus::interrupted : core::ExitStatus::success;
}

}  // namespace zidaza::census
