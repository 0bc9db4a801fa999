#include "spoiler/spoiler_driver.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/placement.h"
#include "engine/spoiler_table.h"
#include "frontend/seed.h"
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
  std::uint32_t seed = 0;
  engine::MoreUpgrades more_upgrades = engine::MoreUpgrades::off;
  Form form = Form::table;
  bool help = false;
  bool version = false;
  const char* unknown_flag = nullptr;
};

Settings read_arguments(std::span<const char* const> args) {
  Settings settings;
  for (const char* arg : args.subspan(1)) {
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
    } else if (word == "u" || word == "more_upgrades") {
      settings.more_upgrades = engine::MoreUpgrades::on;
    } else {
      settings.seed = frontend::parse_seed(word);
    }
  }
  return settings;
}

}  // namespace

frontend::ExitStatus run(std::span<const char* const> args) {
  Settings settings = read_arguments(args);
  if (settings.unknown_flag != nullptr) {
    std::fprintf(stderr, "zidaza-spoiler: unknown option %s\n%s", settings.unknown_flag, kUsage);
    return frontend::ExitStatus::failure;
  }
  if (settings.help || settings.version) {
    // ZIDAZA_VERSION is the project's version, given by the build.
    std::fputs(settings.help ? kUsage : "zidaza-spoiler " ZIDAZA_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? frontend::ExitStatus::success : frontend::ExitStatus::failure;
  }

  // In CSV form standard output holds nothing but the CSV, so the notes
  // about the run go to standard error.
  std::FILE* notes = settings.form == Form::csv ? stderr : stdout;
  if (settings.seed == 0) {
    std::fputs("Generating a seed based on time (seconds since Epoch).\n", notes);
    settings.seed = frontend::seed_from_clock();
  }
  if (settings.more_upgrades == engine::MoreUpgrades::on) {
    std::fputs("Replacing some missiles with random upgrades.\n", notes);
  }
  const engine::Placement placement =
      engine::placement_for_seed(settings.seed, settings.more_upgrades);
  std::fprintf(notes, "Your seed number is: %d\n",
               static_cast<int>(frontend::signed_seed(settings.seed)));
  std::fprintf(notes, "Check code: %s\n",
               engine::check_code_text(engine::check_code(placement)).c_str());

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
    return frontend::ExitStatus::failure;
  }
  return frontend::ExitStatus::success;
}

}  // namespace zidaza::spoiler
