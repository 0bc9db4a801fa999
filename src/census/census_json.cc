#include "census/census_json.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "census/census_number.h"
#include "core/json_writer.h"
#include "core/seed_filter.h"

namespace zidaza::census {
namespace {

using Json = nlohmann::ordered_json;

std::string hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIX64, value);
  return text;
}

// An object of counts, from each index whose count is not 0 to the count.
template <typename Counts>
void write_counts(core::JsonWriter& json, const Counts& counts) {
  json.begin_object();
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] != 0) {
      json.key(std::to_string(i));
      json.number(static_cast<std::int64_t>(counts[i]));
    }
  }
  json.end_object();
}

void write_run(core::JsonWriter& json, const Figures& figures) {
  const AttemptSummary summary = summarize_attempts(figures);
  json.begin_object();
  json.key("first");
  json.number(static_cast<std::int64_t>(figures.first));
  json.key("last");
  json.number(static_cast<std::int64_t>(figures.last));
  json.key("upgrades");
  json.string(upgrades_name(figures.upgrades));
  json.key("partial");
  json.boolean(figures.partial);
  // Only a census of the seeds that pass a filter says so.
  if (!figures.filter.empty()) {
    json.key("filter");
    json.string(figures.filter);
  }
  json.key("forms");
  json.begin_list();
  for (const std::string& form : figures.forms) {
    json.string(form);
  }
  json.end_list();
  // Counts of seeds stay below 2^33, and sums of attempts below 2^49.
  json.key("seeds");
  json.number(static_cast<std::int64_t>(figures.seeds));
  json.key("attempts_total");
  json.number(static_cast<std::int64_t>(figures.attempts_total));
  json.key("attempts_mean");
  json.real(summary.mean);
  json.key("attempts_median");
  json.number(summary.median);
  json.key("attempts_p90");
  json.number(summary.p90);
  json.key("attempts_p99");
  json.number(summary.p99);
  json.key("attempts_max");
  json.number(figures.max_attempts);
  json.key("attempts_max_seed");
  json.number(static_cast<std::int64_t>(figures.max_attempts_seed));
  json.key("placement_hash");
  json.string(hex64(figures.placement_hash));
  json.key("attempts");
  write_counts(json, figures.attempts);
  json.key("spheres");
  write_counts(json, figures.spheres);
  json.key("item_at_location");
  json.begin_list();
  for (const auto& counts : figures.item_at_location) {
    write_counts(json, counts);
  }
  json.end_list();
  json.end_object();
}

// A field's count: a non-negative integer of at most `most`.
std::optional<std::uint64_t> count_field(const Json& object, const char* key, std::uint64_t most) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_unsigned()) {
    return std::nullopt;
  }
  const auto value = found->get<std::uint64_t>();
  if (value > most) {
    return std::nullopt;
  }
  return value;
}

// An object of counts (`key` of `run`), from canonical decimal keys of at
// most `most_key` to counts of at most `most_count`, checked whole before
// anything is made of it.
struct Counts {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;
  std::uint64_t largest_key = 0;
  std::uint64_t sum = 0;
};

core::Result<Counts> read_counts(const Json& object, const std::string& field,
                                 std::uint64_t lowest_key, std::uint64_t most_key,
                                 std::uint64_t most_count) {
  Counts counts;
  if (!object.is_object()) {
    return core::failure(field + " is not an object");
  }
  for (const auto& [key, value] : object.items()) {
    const auto number = read_decimal(key, lowest_key, most_key);
    if (!number) {
      return core::failure(field + " has the key \"" + key + "\", not a whole number from " +
                           std::to_string(lowest_key) + " to " + std::to_string(most_key) +
                           " in its plain form");
    }
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > most_count) {
      return core::failure(field + " \"" + key +
                           "\" is not a count of seeds (0 to the run's seeds)");
    }
    // Each count is at most the run's seeds (below 2^33) and there are at
    // most a few thousand keys, so the sum stays far below 2^64.
    counts.entries.emplace_back(*number, value.get<std::uint64_t>());
    counts.sum += value.get<std::uint64_t>();
    counts.largest_key = std::max(counts.largest_key, *number);
  }
  return counts;
}

// Each step below reads some fields of a run into `figures`, after the
// fields of the steps before it, and fails with what is wrong with them.

core::Status read_range(const Json& run, Figures& figures) {
  const auto first = count_field(run, "first", 0xFFFFFFFFU);
  if (!first || *first == 0) {
    return core::failure("\"first\" is not a seed from 1 to 4294967295");
  }
  const auto last = count_field(run, "last", 0xFFFFFFFFU);
  if (!last || *last + 1 < *first) {
    return core::failure("\"last\" is not a seed from \"first\" - 1 to 4294967295");
  }
  figures.first = static_cast<std::uint32_t>(*first);
  figures.last = static_cast<std::uint32_t>(*last);
  return {};
}

core::Status read_setting(const Json& run, Figures& figures) {
  const auto upgrades = run.find("upgrades");
  if (upgrades == run.end() || !upgrades->is_string() ||
      (*upgrades != "off" && *upgrades != "on")) {
    return core::failure("\"upgrades\" is not \"off\" or \"on\"");
  }
  figures.upgrades = *upgrades == "on" ? engine::MoreUpgrades::on : engine::MoreUpgrades::off;
  const auto partial = run.find("partial");
  if (partial != run.end() && !partial->is_boolean()) {
    return core::failure("\"partial\" is not true or false");
  }
  figures.partial = partial != run.end() && partial->get<bool>();
  return {};
}

core::Status read_filter(const Json& run, Figures& figures) {
  const auto filter = run.find("filter");
  if (filter != run.end() && (!filter->is_string() || filter->get<std::string>().empty())) {
    return core::failure("\"filter\" is not the text of a filter");
  }
  figures.filter = filter != run.end() ? filter->get<std::string>() : "";
  if (!figures.filter.empty()) {
    const core::FilterReading reading = core::read_filter(figures.filter);
    if (!reading || core::filter_text(*reading) != figures.filter) {
      return core::failure("\"filter\" is not a filter in its own words");
    }
  }
  return {};
}

// The forms of the bulk engine that placed the seeds: each a name of
// lower-case letters and digits, once, in alphabetical order. A file of a
// build that did not name them has none.
core::Status read_forms(const Json& run, Figures& figures) {
  const auto forms = run.find("forms");
  if (forms == run.end()) {
    return {};
  }
  if (!forms->is_array() || forms->size() > 16) {
    return core::failure("\"forms\" is not a list of the names of forms of the bulk engine");
  }
  for (const Json& form : *forms) {
    const bool named = form.is_string() && !form.get<std::string>().empty() &&
                       form.get<std::string>().size() <= 16 &&
                       form.get<std::string>().find_first_not_of(
                           "abcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos;
    if (!named || (!figures.forms.empty() && figures.forms.back() >= form.get<std::string>())) {
      return core::failure(
          "\"forms\" is not a list of the names of forms of the bulk engine, each once, in "
          "alphabetical order");
    }
    figures.forms.push_back(form.get<std::string>());
  }
  return {};
}

core::Status read_seeds(const Json& run, Figures& figures) {
  // A run of a filter counts some of the seeds of its range, any other all.
  const std::uint64_t range = std::uint64_t{figures.last} + 1 - figures.first;
  const auto counted_seeds = count_field(run, "seeds", range);
  if (!counted_seeds || (figures.filter.empty() && *counted_seeds != range)) {
    return core::failure("\"seeds\" is not the number of seeds from \"first\" to \"last\"");
  }
  figures.seeds = *counted_seeds;
  const auto hash = run.find("placement_hash");
  if (hash == run.end() || !hash->is_string() || hash->get<std::string>().size() != 16 ||
      hash->get<std::string>().find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
    return core::failure("\"placement_hash\" is not 16 hexadecimal digits");
  }
  figures.placement_hash = std::stoull(hash->get<std::string>(), nullptr, 16);
  return {};
}

core::Status read_attempts(const Json& run, Figures& figures) {
  const std::uint64_t seeds = figures.seeds;
  const auto attempts = run.find("attempts");
  if (attempts == run.end()) {
    return core::failure("has no \"attempts\"");
  }
  const core::Result<Counts> counted =
      read_counts(*attempts, "\"attempts\"", 1, kMostAttempts, seeds);
  if (!counted) {
    return core::failure(counted.error());
  }
  if (counted->sum != seeds) {
    return core::failure("\"attempts\" do not count every seed once");
  }
  std::uint64_t total = 0;
  for (const auto& [a, n] : counted->entries) {
    // a is at most kMostAttempts (2^16) and n at most 2^32.
    total += a * n;
  }
  if (count_field(run, "attempts_total", ~0ULL) != total) {
    return core::failure("\"attempts_total\" is not the sum of \"attempts\"");
  }
  const auto max_attempts = count_field(run, "attempts_max", kMostAttempts);
  const std::uint64_t largest = seeds == 0 ? 0 : counted->largest_key;
  if (max_attempts != largest) {
    return core::failure("\"attempts_max\" is not the largest key of \"attempts\"");
  }
  const auto max_seed = count_field(run, "attempts_max_seed", 0xFFFFFFFFU);
  if (!max_seed || (seeds > 0 && (*max_seed < figures.first || *max_seed > figures.last))) {
    return core::failure("\"attempts_max_seed\" is not a seed from \"first\" to \"last\"");
  }
  // Only now, with every key known to be small, is the list made.
  figures.attempts.assign(static_cast<std::size_t>(largest) + 1, 0);
  for (const auto& [a, n] : counted->entries) {
    figures.attempts[static_cast<std::size_t>(a)] += n;
  }
  figures.attempts_total = total;
  figures.max_attempts = static_cast<std::int32_t>(largest);
  figures.max_attempts_seed = static_cast<std::uint32_t>(*max_seed);
  return {};
}

core::Status read_spheres(const Json& run, Figures& figures) {
  const auto spheres = run.find("spheres");
  if (spheres == run.end()) {
    return core::failure("has no \"spheres\"");
  }
  const core::Result<Counts> by_spheres =
      read_counts(*spheres, "\"spheres\"", 0, engine::MAX_SPHERES, figures.seeds);
  if (!by_spheres) {
    return core::failure(by_spheres.error());
  }
  if (by_spheres->sum != figures.seeds) {
    return core::failure("\"spheres\" do not count every seed once");
  }
  for (const auto& [n, count] : by_spheres->entries) {
    figures.spheres[static_cast<std::size_t>(n)] = count;
  }
  return {};
}

core::Status read_item_at_location(const Json& run, Figures& figures) {
  const auto locations = run.find("item_at_location");
  if (locations == run.end() || !locations->is_array() ||
      locations->size() != engine::NUM_LOCATIONS) {
    return core::failure("\"item_at_location\" is not a list of 37 objects");
  }
  for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
    const std::string field = "\"item_at_location\" " + std::to_string(loc);
    const core::Result<Counts> codes =
        read_counts((*locations)[loc], field, 0, NUM_CODES - 1, figures.seeds);
    if (!codes) {
      return core::failure(codes.error());
    }
    if (codes->sum != figures.seeds) {
      return core::failure(field + " does not count every seed once");
    }
    for (const auto& [code, count] : codes->entries) {
      figures.item_at_location[loc][static_cast<std::size_t>(code)] = count;
    }
  }
  return {};
}

// The steps in the order that a run is read: a field's bounds may rest on
// those read before it (the range, then the seeds it holds).
using ReadStep = core::Status (*)(const Json& run, Figures& figures);
constexpr ReadStep kReadSteps[] = {read_range, read_setting,  read_filter,  read_forms,
                                   read_seeds, read_attempts, read_spheres, read_item_at_location};

// The figures of a run, or what is wrong with it when it is not as
// census_json writes them.
core::Result<Figures> read_run(const Json& run) {
  if (!run.is_object()) {
    return core::failure("is not an object");
  }
  Figures figures;
  for (const ReadStep step : kReadSteps) {
    if (const core::Status read = step(run, figures); !read) {
      return core::failure(read.error());
    }
  }
  return figures;
}

}  // namespace

std::string census_json(const std::vector<Figures>& runs, const KeyLocationChoices& choices) {
  // Laid out as the census has always written it: a blank a level.
  core::JsonWriter json(core::JsonSpacing::spaced, 1);
  json.begin_object();
  json.key("program");
  json.string("zidaza-census");
  bool partial = false;
  for (const Figures& figures : runs) {
    partial = partial || figures.partial;
  }
  json.key("partial");
  json.boolean(partial);
  json.key("runs");
  json.begin_list();
  for (const Figures& figures : runs) {
    write_run(json, figures);
  }
  json.end_list();
  json.key("key_location_choices");
  json.begin_object();
  json.key("ways");
  json.number(choices.ways);
  json.key("passing");
  json.number(choices.passing);
  json.end_object();
  json.end_object();
  return json.text();
}

ReadRuns read_census_json(const std::string& text, const std::string& name) {
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    return core::failure(name + " is not JSON");
  }
  const auto runs = document.is_object() ? document.find("runs") : document.end();
  if (!document.is_object() || runs == document.end() || !runs->is_array()) {
    return core::failure(name + " has no list \"runs\": not a census file");
  }
  std::vector<Figures> read;
  for (std::size_t r = 0; r < runs->size(); ++r) {
    core::Result<Figures> figures = read_run((*runs)[r]);
    if (!figures) {
      return core::failure(name + ": run " + std::to_string(r + 1) +
                           " of \"runs\": " + figures.error());
    }
    read.push_back(std::move(*figures));
  }
  return read;
}

}  // namespace zidaza::census
