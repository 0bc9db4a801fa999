#include "census/census_json.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include "census/census_number.h"
#include "core/seed_filter.h"

namespace zidaza::census {
namespace {

using Json = nlohmann::ordered_json;

std::string hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIX64, value);
  return text;
}

Json run_json(const Figures& figures) {
  const AttemptSummary summary = summarize_attempts(figures);
  Json run;
  run["first"] = figures.first;
  run["last"] = figures.last;
  run["upgrades"] = upgrades_name(figures.upgrades);
  run["partial"] = figures.partial;
  // Only a census of the seeds that pass a filter says so.
  if (!figures.filter.empty()) {
    run["filter"] = figures.filter;
  }
  run["forms"] = figures.forms;
  run["seeds"] = figures.seeds;
  run["attempts_total"] = figures.attempts_total;
  run["attempts_mean"] = summary.mean;
  run["attempts_median"] = summary.median;
  run["attempts_p90"] = summary.p90;
  run["attempts_p99"] = summary.p99;
  run["attempts_max"] = figures.max_attempts;
  run["attempts_max_seed"] = figures.max_attempts_seed;
  run["placement_hash"] = hex64(figures.placement_hash);
  Json attempts = Json::object();
  for (std::size_t a = 0; a < figures.attempts.size(); ++a) {
    if (figures.attempts[a] != 0) {
      attempts[std::to_string(a)] = figures.attempts[a];
    }
  }
  run["attempts"] = attempts;
  Json spheres = Json::object();
  for (std::size_t n = 0; n < figures.spheres.size(); ++n) {
    if (figures.spheres[n] != 0) {
      spheres[std::to_string(n)] = figures.spheres[n];
    }
  }
  run["spheres"] = spheres;
  Json locations = Json::array();
  for (const auto& counts : figures.item_at_location) {
    Json codes = Json::object();
    for (std::size_t code = 0; code < NUM_CODES; ++code) {
      if (counts[code] != 0) {
        codes[std::to_string(code)] = counts[code];
      }
    }
    locations.push_back(codes);
  }
  run["item_at_location"] = locations;
  return run;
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
  std::string error;
};

Counts read_counts(const Json& object, const std::string& field, std::uint64_t lowest_key,
                   std::uint64_t most_key, std::uint64_t most_count) {
  Counts counts;
  if (!object.is_object()) {
    counts.error = field + " is not an object";
    return counts;
  }
  for (const auto& [key, value] : object.items()) {
    const auto number = read_decimal(key, lowest_key, most_key);
    if (!number) {
      counts.error = field + " has the key \"" + key + "\", not a whole number from " +
                     std::to_string(lowest_key) + " to " + std::to_string(most_key) +
                     " in its plain form";
      return counts;
    }
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > most_count) {
      counts.error = field + " \"" + key + "\" is not a count of seeds (0 to the run's seeds)";
      return counts;
    }
    // Each count is at most the run's seeds (below 2^33) and there are at
    // most a few thousand keys, so the sum stays far below 2^64.
    counts.entries.emplace_back(*number, value.get<std::uint64_t>());
    counts.sum += value.get<std::uint64_t>();
    counts.largest_key = std::max(counts.largest_key, *number);
  }
  return counts;
}

// The error of a run that is not as census_json writes them, or "".
std::string read_run(const Json& run, Figures& figures) {
  if (!run.is_object()) {
    return "is not an object";
  }
  const auto first = count_field(run, "first", 0xFFFFFFFFU);
  if (!first || *first == 0) {
    return "\"first\" is not a seed from 1 to 4294967295";
  }
  const auto last = count_field(run, "last", 0xFFFFFFFFU);
  if (!last || *last + 1 < *first) {
    return "\"last\" is not a seed from \"first\" - 1 to 4294967295";
  }
  figures.first = static_cast<std::uint32_t>(*first);
  figures.last = static_cast<std::uint32_t>(*last);
  const auto upgrades = run.find("upgrades");
  if (upgrades == run.end() || !upgrades->is_string() ||
      (*upgrades != "off" && *upgrades != "on")) {
    return "\"upgrades\" is not \"off\" or \"on\"";
  }
  figures.upgrades = *upgrades == "on" ? engine::MoreUpgrades::on : engine::MoreUpgrades::off;
  const auto partial = run.find("partial");
  if (partial != run.end() && !partial->is_boolean()) {
    return "\"partial\" is not true or false";
  }
  figures.partial = partial != run.end() && partial->get<bool>();
  const auto filter = run.find("filter");
  if (filter != run.end() && (!filter->is_string() || filter->get<std::string>().empty())) {
    return "\"filter\" is not the text of a filter";
  }
  figures.filter = filter != run.end() ? filter->get<std::string>() : "";
  if (!figures.filter.empty()) {
    const core::FilterReading reading = core::read_filter(figures.filter);
    if (!reading || core::filter_text(*reading) != figures.filter) {
      return "\"filter\" is not a filter in its own words";
    }
  }
  // The forms of the bulk engine that placed the seeds: each a name of
  // lower-case letters and digits, once, in alphabetical order. A file of a
  // build that did not name them has none.
  const auto forms = run.find("forms");
  if (forms != run.end()) {
    if (!forms->is_array() || forms->size() > 16) {
      return "\"forms\" is not a list of the names of forms of the bulk engine";
    }
    for (const Json& form : *forms) {
      const bool named = form.is_string() && !form.get<std::string>().empty() &&
                         form.get<std::string>().size() <= 16 &&
                         form.get<std::string>().find_first_not_of(
                             "abcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos;
      if (!named || (!figures.forms.empty() && figures.forms.back() >= form.get<std::string>())) {
        return "\"forms\" is not a list of the names of forms of the bulk engine, each once, in "
               "alphabetical order";
      }
      figures.forms.push_back(form.get<std::string>());
    }
  }
  // A run of a filter counts some of the seeds of its range, any other all.
  const std::uint64_t range = *last + 1 - *first;
  const auto counted_seeds = count_field(run, "seeds", range);
  if (!counted_seeds || (figures.filter.empty() && *counted_seeds != range)) {
    return "\"seeds\" is not the number of seeds from \"first\" to \"last\"";
  }
  const std::uint64_t seeds = *counted_seeds;
  figures.seeds = seeds;
  const auto hash = run.find("placement_hash");
  if (hash == run.end() || !hash->is_string() || hash->get<std::string>().size() != 16 ||
      hash->get<std::string>().find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) {
    return "\"placement_hash\" is not 16 hexadecimal digits";
  }
  figures.placement_hash = std::stoull(hash->get<std::string>(), nullptr, 16);

  const auto attempts = run.find("attempts");
  if (attempts == run.end()) {
    return "has no \"attempts\"";
  }
  const Counts counted = read_counts(*attempts, "\"attempts\"", 1, kMostAttempts, seeds);
  if (!counted.error.empty()) {
    return counted.error;
  }
  if (counted.sum != seeds) {
    return "\"attempts\" do not count every seed once";
  }
  std::uint64_t total = 0;
  for (const auto& [a, n] : counted.entries) {
    // a is at most kMostAttempts (2^16) and n at most 2^32.
    total += a * n;
  }
  if (count_field(run, "attempts_total", ~0ULL) != total) {
    return "\"attempts_total\" is not the sum of \"attempts\"";
  }
  const auto max_attempts = count_field(run, "attempts_max", kMostAttempts);
  const std::uint64_t largest = seeds == 0 ? 0 : counted.largest_key;
  if (max_attempts != largest) {
    return "\"attempts_max\" is not the largest key of \"attempts\"";
  }
  const auto max_seed = count_field(run, "attempts_max_seed", 0xFFFFFFFFU);
  if (!max_seed || (seeds > 0 && (*max_seed < *first || *max_seed > *last))) {
    return "\"attempts_max_seed\" is not a seed from \"first\" to \"last\"";
  }
  // Only now, with every key known to be small, is the list made.
  figures.attempts.assign(static_cast<std::size_t>(largest) + 1, 0);
  for (const auto& [a, n] : counted.entries) {
    figures.attempts[static_cast<std::size_t>(a)] += n;
  }
  figures.attempts_total = total;
  figures.max_attempts = static_cast<std::int32_t>(largest);
  figures.max_attempts_seed = static_cast<std::uint32_t>(*max_seed);

  const auto spheres = run.find("spheres");
  if (spheres == run.end()) {
    return "has no \"spheres\"";
  }
  const Counts by_spheres = read_counts(*spheres, "\"spheres\"", 0, engine::MAX_SPHERES, seeds);
  if (!by_spheres.error.empty()) {
    return by_spheres.error;
  }
  if (by_spheres.sum != seeds) {
    return "\"spheres\" do not count every seed once";
  }
  for (const auto& [n, count] : by_spheres.entries) {
    figures.spheres[static_cast<std::size_t>(n)] = count;
  }

  const auto locations = run.find("item_at_location");
  if (locations == run.end() || !locations->is_array() ||
      locations->size() != engine::NUM_LOCATIONS) {
    return "\"item_at_location\" is not a list of 37 objects";
  }
  for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
    const std::string field = "\"item_at_location\" " + std::to_string(loc);
    const Counts codes = read_counts((*locations)[loc], field, 0, NUM_CODES - 1, seeds);
    if (!codes.error.empty()) {
      return codes.error;
    }
    if (codes.sum != seeds) {
      return field + " does not count every seed once";
    }
    for (const auto& [code, count] : codes.entries) {
      figures.item_at_location[loc][static_cast<std::size_t>(code)] = count;
    }
  }
  return "";
}

}  // namespace

std::string census_json(const std::vector<Figures>& runs, const KeyLocationChoices& choices) {
  Json document;
  document["program"] = "zidaza-census";
  bool partial = false;
  Json list = Json::array();
  for (const Figures& figures : runs) {
    partial = partial || figures.partial;
    list.push_back(run_json(figures));
  }
  document["partial"] = partial;
  document["runs"] = list;
  document["key_location_choices"] = {{"ways", choices.ways}, {"passing", choices.passing}};
  return document.dump(1) + "\n";
}

ReadRuns read_census_json(const std::string& text, const std::string& name) {
  ReadRuns read;
  const Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    read.error = name + " is not JSON";
    return read;
  }
  const auto runs = document.is_object() ? document.find("runs") : document.end();
  if (!document.is_object() || runs == document.end() || !runs->is_array()) {
    read.error = name + " has no list \"runs\": not a census file";
    return read;
  }
  for (std::size_t r = 0; r < runs->size(); ++r) {
    Figures figures;
    const std::string error = read_run((*runs)[r], figures);
    if (!error.empty()) {
      read.runs.clear();
      read.error = name + ": run " + std::to_string(r + 1) + " of \"runs\": " + error;
      return read;
    }
    read.runs.push_back(figures);
  }
  return read;
}

}  // namespace zidaza::census
