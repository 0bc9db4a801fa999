/*
 * Turns the words of the command line into an Options, driven by a table. read_options looks an
 * option up in kRules and calls its reader with the words that follow; the reader checks its
 * values, stores them in the shared Options and reports how many words it took, which tells the
 * loop where the next option starts. The first fault ends the reading with its message. A clash
 * with --merge is judged after the last word, because the options may come in either order.
 */
#include "census/census_options.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "census/census_number.h"
#include "census/census_text.h"
#include "core/seed_filter.h"

namespace zidaza::census {

// The extern declaration in the header gives this constant external linkage, which a const at
// namespace scope would otherwise lack.
const char* const kUsage =
    "usage: zidaza-census --range FIRST LAST | --range all [--upgrades off|on|both]\n"
    "                     [--threads N] [--json FILE] [--svg FILE]\n"
    "       zidaza-census --merge A.json B.json ... [--json FILE] [--svg FILE]\n"
    "       zidaza-census --help | --version\n"
    "Places every seed from FIRST to LAST (all: 1 to 4294967295; seed 0 is never\n"
    "a run's seed) with more_upgrades off, on or both (default both), on N\n"
    "threads (default one per core), and prints exact figures; --json and --svg\n"
    "also write them as JSON and as a picture. --merge adds up census files of\n"
    "ranges that meet. See zidaza-census(1).\n";

namespace {

using engine::MoreUpgrades;

// Seeds are stored in 32 bits, so a value that read_decimal accepts against this limit survives
// the cast unchanged. The usage and the messages spell the number out and must change with it.
constexpr std::uint64_t kLastSeed = 0xFFFFFFFFU;
constexpr std::uint64_t kMostThreads = 4096;
// The most seeds --list prints.
constexpr std::uint64_t kMostListed = 1000000;

// Where an option may be used.
enum class Use {
  // With a census and with a merge.
  any,
  // Only with a census: a merge takes its range, settings and figures from
  // its files, so these would be ignored.
  census_only,
};

// Reads the values that follow an option (`rest`, which may be longer than
// the option needs) into `options`; sets `used` to the number it took.
// Fails with the message of a fault.
using ReadValues = core::Status (*)(std::span<const char* const> rest, Options& options,
                                    std::size_t& used);

// The name is compared with a whole word, so a shortened name, or a name and value joined by =, is
// an unknown argument.
struct OptionRule {
  std::string_view name;
  Use use;
  ReadValues read;
};

// Takes one word for "all", otherwise two, and tests the size before it touches rest[1]. "7 7" is
// a range of one seed; "9 3" is refused.
core::Status read_range(std::span<const char* const> rest, Options& options, std::size_t& used) {
  if (!rest.empty() && std::string_view(rest[0]) == "all") {
    options.request.first = 1;
    options.request.last = static_cast<std::uint32_t>(kLastSeed);
    used = 1;
  } else {
    if (rest.size() < 2) {
      return core::failure("--range needs two seeds, FIRST and LAST, or all");
    }
    const auto first = read_decimal(rest[0], 1, kLastSeed);
    const auto last = read_decimal(rest[1], 1, kLastSeed);
    if (!first || !last || *first > *last) {
      return core::failure(
          std::string("--range ") + rest[0] + " " + rest[1] +
          ": the seeds must be whole numbers from 1 to 4294967295, the first not above the "
          "last");
    }
    options.request.first = static_cast<std::uint32_t>(*first);
    options.request.last = static_cast<std::uint32_t>(*last);
    used = 2;
  }
  options.action = Action::census;
  return {};
}

// Replaces the request's default settings rather than adding to them. For "both", off stands
// before on, and the figures are reported in that order.
core::Status read_upgrades(std::span<const char* const> rest, Options& options, std::size_t& used) {
  const std::string_view value = rest.empty() ? "" : rest[0];
  if (value == "off") {
    options.request.settings = {MoreUpgrades::off};
  } else if (value == "on") {
    options.request.settings = {MoreUpgrades::on};
  } else if (value == "both") {
    options.request.settings = {MoreUpgrades::off, MoreUpgrades::on};
  } else {
    return core::failure("--upgrades needs off, on or both");
  }
  used = 1;
  return {};
}

// Zero is refused because CensusRequest uses it for one thread per core; leaving the option out
// keeps that default.
core::Status read_threads(std::span<const char* const> rest, Options& options, std::size_t& used) {
  const auto threads = rest.empty() ? std::nullopt : read_decimal(rest[0], 1, kMostThreads);
  if (!threads) {
    return core::failure("--threads needs a number of threads from 1 to 4096");
  }
  options.request.threads = static_cast<unsigned>(*threads);
  used = 1;
  return {};
}

// An empty name is refused because an empty string in Options means that the output was not asked
// for, which is how check_paths takes it.
core::Status read_file_name(std::string_view option, std::span<const char* const> rest,
                            std::string& name, std::size_t& used) {
  if (rest.empty() || rest[0][0] == '\0') {
    return core::failure(std::string(option) + " needs a file name");
  }
  name = rest[0];
  used = 1;
  return {};
}

core::Status read_json(std::span<const char* const> rest, Options& options, std::size_t& used) {
  return read_file_name("--json", rest, options.json, used);
}

core::Status read_svg(std::span<const char* const> rest, Options& options, std::size_t& used) {
  return read_file_name("--svg", rest, options.svg, used);
}

// Takes a varying number of words: `used` is also the loop's index, and stays where the loop
// stops. For "a.json b.json --svg p.svg" that is 2. A file whose own name starts with -- can be
// given as ./--a.json.
core::Status read_merge(std::span<const char* const> rest, Options& options, std::size_t& used) {
  // Every word up to the next option is a file.
  for (used = 0; used < rest.size() && !std::string_view(rest[used]).starts_with("--"); ++used) {
    options.merge.emplace_back(rest[used]);
  }
  if (options.merge.empty()) {
    return core::failure("--merge needs census files, written with --json");
  }
  options.action = Action::merge;
  return {};
}

// Takes no value, like --version and --random: `used` is 0, so the word after it is looked up as
// an option.
core::Status read_help(std::span<const char* const> /*rest*/, Options& options, std::size_t& used) {
  options.action = Action::help;
  used = 0;
  return {};
}

core::Status read_version(std::span<const char* const> /*rest*/, Options& options,
                          std::size_t& used) {
  options.action = Action::version;
  used = 0;
  return {};
}

core::Status read_where(std::span<const char* const> rest, Options& options, std::size_t& used) {
  if (rest.empty()) {
    return core::failure("--where needs a filter, such as spheres=5,7@g3");
  }
  const std::string text = rest[0];
  core::FilterReading reading = core::read_filter(text);
  if (!reading) {
    return core::failure("--where: " + core::filter_error_message(text, reading.error()));
  }
  options.where.filter = std::move(*reading);
  used = 1;
  return {};
}

core::Status read_list(std::span<const char* const> rest, Options& options, std::size_t& used) {
  const auto list = rest.empty() ? std::nullopt : read_decimal(rest[0], 1, kMostListed);
  if (!list) {
    return core::failure("--list needs a number of seeds from 1 to " + with_commas(kMostListed));
  }
  options.where.list = *list;
  used = 1;
  return {};
}

core::Status read_from(std::span<const char* const> rest, Options& options, std::size_t& used) {
  const auto from = rest.empty() ? std::nullopt : read_decimal(rest[0], 1, kLastSeed);
  if (!from) {
    return core::failure("--from needs a seed from 1 to 4294967295");
  }
  options.where.from = static_cast<std::uint32_t>(*from);
  used = 1;
  return {};
}

core::Status read_random(std::span<const char* const> /*rest*/, Options& options,
                         std::size_t& used) {
  options.where.random = true;
  used = 0;
  return {};
}

// A rule's position is also its index in the `given` flags of read_options. -h and --help are
// separate rows, so using both is not a repeat.
constexpr std::array kRules{
    OptionRule{"--range", Use::census_only, read_range},
    OptionRule{"--upgrades", Use::census_only, read_upgrades},
    OptionRule{"--threads", Use::census_only, read_threads},
    OptionRule{"--merge", Use::any, read_merge},
    OptionRule{"--json", Use::any, read_json},
    OptionRule{"--svg", Use::any, read_svg},
    OptionRule{"--help", Use::any, read_help},
    OptionRule{"-h", Use::any, read_help},
    OptionRule{"--version", Use::any, read_version},
    // Refused with --merge by where_conflict, in words of their own.
    OptionRule{"--where", Use::any, read_where},
    OptionRule{"--list", Use::any, read_list},
    OptionRule{"--from", Use::any, read_from},
    OptionRule{"--random", Use::any, read_random},
};

}  // namespace

ReadOptions read_options(std::span<const char* const> args) {
  Options options;
  std::array<bool, kRules.size()> given{};
  const OptionRule* census_only = nullptr;
  bool asked = false;
  // Starts at 1 to skip the program's name. With "--range 5 9" at 1, `used` is 2, so the next
  // option is looked for at 4.
  for (std::size_t i = 1; i < args.size();) {
    const std::string_view word = args[i];
    std::size_t r = 0;
    while (r < kRules.size() && kRules[r].name != word) {
      ++r;
    }
    if (r == kRules.size()) {
      return core::failure("unknown argument " + std::string(word));
    }
    if (given[r]) {
      return core::failure(std::string(word) + " is given twice");
    }
    given[r] = true;
    // Kept because a reader may overwrite the action: in "--help --range all", read_range sets
    // census and the test below puts help back. The values are still checked, so a bad one fails
    // even after --help.
    const Action before = options.action;
    std::size_t used = 0;
    if (core::Status status = kRules[r].read(args.subspan(i + 1), options, used); !status) {
      return core::failure(status.error());
    }
    // --help and --version win over whatever else the line asks for.
    if (before == Action::help || before == Action::version) {
      options.action = before;
    }
    asked = asked || options.action == Action::help || options.action == Action::version;
    if (kRules[r].use == Use::census_only) {
      census_only = &kRules[r];
    }
    i += 1 + used;
  }
  // Names the last census-only option on the line. With --help or --version present the clash is
  // let pass, since the action is then neither a census nor a merge.
  if (census_only != nullptr && !options.merge.empty() && !asked) {
    return core::failure(std::string(census_only->name) +
                         " cannot go with --merge, which takes the ranges, settings and figures "
                         "of its files");
  }
  return options;
}

}  // namespace zidaza::census
