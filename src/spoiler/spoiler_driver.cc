#include "spoiler/spoiler_driver.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_settings.h"
#include "core/spoiler_rows.h"
#include "engine/check_code.h"
#include "engine/placement.h"
#include "spoiler/spoiler_format.h"

namespace zidaza::spoiler {
namespace {

constexpr const char* kUsage =
    "usage: zidaza-spoiler SEED [u] [--csv]\n"
    "Prints where every item goes for SEED, read as zidaza reads it (0 or no\n"
    "seed takes the clock). u or more_upgrades: as zidaza's more_upgrades.\n"
    "--csv: print CSV instead of a table. --version: print the version.\n";

enum class Form { table, csv };

struct Settings {
  Form form = Form::table;
  bool help = false;
  bool version = false;
  const char* unknown_flag = nullptr;
  // The words that are not this program's own flags, read as zidaza reads
  // its arguments.
  std::vector<std::string_view> run_words;
};

Settings read_arguments(std::span<const char* const> args) {
  Settings settings;
  for (const char* arg : args.empty() ? args : args.subspan(1)) {
    const std::string_view word = arg;
    if (word == "--csv") {
      settings.form = Form::csv;
    } else if (word == "--help") {
      settings.help = true;
    } else if (word == "--version") {
      settings.version = true;
    } else if (word.starts_with("--")) {
      if (settings.unknown_flag == nullptr) {
        settings.unknown_flag = arg;
      }
    } else {
      settings.run_words.push_back(word);
    }
  }
  return settings;
}

}  // namespace

core::ExitStatus run(std::span<const char* const> args) {
  const Settings settings = read_arguments(args);
  if (settings.unknown_flag != nullptr) {
    std::fprintf(stderr, "zidaza-spoiler: unknown option %s\n%s", settings.unknown_flag, kUsage);
    return core::ExitStatus::failure;
  }
  if (settings.help || settings.version) {
    // ZIDAZA_VERSION is the project's version, given by the build.
    std::fputs(settings.help ? kUsage : "zidaza-spoiler " ZIDAZA_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? core::ExitStatus::success : core::ExitStatus::failure;
  }

  // In CSV form standard output holds nothing but the CSV, so the notes
  // about the run go to standard error.
  std::FILE* notes = settings.form == Form::csv ? stderr : stdout;
  const core::SeedFallback fallback = core::clock_fallback();
  const core::RunSettings run = core::settle_run(settings.run_words, fallback);
  if (run.seed_source == core::SeedSource::fallback) {
    std::fprintf(notes, "%s\n", std::string(fallback.note).c_str());
  }
  if (run.more_upgrades == engine::MoreUpgrades::on) {
    std::fprintf(notes, "%s\n", std::string(core::kMoreUpgradesNote).c_str());
  }
  const engine::Placement placement = engine::placement_for_seed(run.seed, run.more_upgrades);
  std::fprintf(notes, "%s\n", run.seed_line.c_str());
  std::fprintf(notes, "Check code: %s\n",
               core::check_code_text(engine::check_code(placement)).c_str());

  std::string body;
  if (settings.form == Form::csv) {
    body = format_csv(placement);
  } else {
    // Appended rather than concatenated: g++ 12 misreads "\n" + string as
    // an overlapping copy and warns.
    body = "\n";
    body += format_table(placement);
  }
  const std::size_t written = std::fwrite(body.data(), 1, body.size(), stdout);
  if (written != body.size() || std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    const int cause = errno;
    std::fprintf(stderr, "zidaza-spoiler: cannot write the spoiler: %s\n", std::strerror(cause));
    return core::ExitStatus::failure;
  }
  return core::ExitStatus::success;
}

}  // namespace zidaza::spoiler
