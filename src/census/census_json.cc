#include "census/census_json.h"

#include <cinttypes>
#include <cstdio>
#include <nlohmann/json.hpp>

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

// Reads a non-negative integer field into `out`; false when it is missing or
// not one, or above `most`.
bool read_count(const Json& object, const char* key, std::uint64_t most, std::uint64_t& out) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number_unsigned()) {
    return false;
  }
  out = found->get<std::uint64_t>();
  return out <= most;
}

// Reads a decimal key of an object of counts ("17") into `out`.
bool read_key(const std::string& key, std::uint64_t most, std::uint64_t& out) {
  if (key.empty() || key.size() > 10) {
    return false;
  }
  out = 0;
  for (const char c : key) {
    if (c < '0' || c > '9') {
      return false;
    }
    out = out * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return out <= most;
}

// The error of a run that is not as census_json writes them, or "".
std::string read_run(const Json& run, Figures& figures) {
  if (!run.is_object()) {
    return "a run is not an object";
  }
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  if (!read_count(run, "first", 0xFFFFFFFFU, first) || first == 0 ||
      !read_count(run, "last", 0xFFFFFFFFU, last) || last + 1 < first) {
    return "a run has no valid \"first\" and \"last\"";
  }
  figures.first = static_cast<std::uint32_t>(first);
  figures.last = static_cast<std::uint32_t>(last);
  const auto upgrades = run.find("upgrades");
  if (upgrades == run.end() || !upgrades->is_string() ||
      (*upgrades != "off" && *upgrades != "on")) {
    return "a run's \"upgrades\" is not \"off\" or \"on\"";
  }
  figures.upgrades = *upgrades == "on" ? engine::MoreUpgrades::on : engine::MoreUpgrades::off;
  const auto partial = run.find("partial");
  figures.partial = partial != run.end() && partial->is_boolean() && partial->get<bool>();
  const auto filter = run.find("filter");
  if (filter != run.end() && (!filter->is_string() || filter->get<std::string>().empty())) {
    return "a run's \"filter\" is not the text of a filter";
  }
  figures.filter = filter != run.end() ? filter->get<std::string>() : "";
  if (!figures.filter.empty()) {
    const core::FilterReading reading = core::read_filter(figures.filter);
    if (!reading.filter || core::filter_text(*reading.filter) != figures.filter) {
      return "a run's \"filter\" is not a filter in its own words";
    }
  }
  // A run of a filter counts some of the seeds of its range, any other all.
  if (!read_count(run, "seeds", 1ULL << 32, figures.seeds) ||
      (figures.filter.empty() ? figures.seeds != last + 1 - first
                              : figures.seeds > last + 1 - first)) {
    return "a run's \"seeds\" is not the number of seeds from \"first\" to \"last\"";
  }
  const auto hash = run.find("placement_hash");
  if (hash == run.end() || !hash->is_string() || hash->get<std::string>().size() != 16 ||
      std::sscanf(hash->get<std::string>().c_str(), "%" SCNx64, &figures.placement_hash) != 1) {
    return "a run has no valid \"placement_hash\"";
  }
  std::uint64_t max_attempts = 0;
  std::uint64_t max_seed = 0;
  if (!read_count(run, "attempts_max", 0x7FFFFFFF, max_attempts) ||
      !read_count(run, "attempts_max_seed", 0xFFFFFFFFU, max_seed)) {
    return "a run has no valid \"attempts_max\" and \"attempts_max_seed\"";
  }
  figures.max_attempts = static_cast<std::int32_t>(max_attempts);
  figures.max_attempts_seed = static_cast<std::uint32_t>(max_seed);

  const auto attempts = run.find("attempts");
  if (attempts == run.end() || !attempts->is_object()) {
    return "a run has no \"attempts\" object";
  }
  std::uint64_t counted = 0;
  std::uint64_t total = 0;
  std::uint64_t largest = 0;
  for (const auto& [key, value] : attempts->items()) {
    std::uint64_t a = 0;
    if (!read_key(key, 0x7FFFFFFF, a) || a == 0 || !value.is_number_unsigned()) {
      return "a run's \"attempts\" holds an entry that is not a count of seeds";
    }
    const auto n = value.get<std::uint64_t>();
    if (figures.attempts.size() <= a) {
      figures.attempts.resize(a + 1);
    }
    figures.attempts[a] += n;
    counted += n;
    total += a * n;
    largest = n > 0 && a > largest ? a : largest;
  }
  std::uint64_t attempts_total = 0;
  if (counted != figures.seeds || !read_count(run, "attempts_total", ~0ULL, attempts_total) ||
      attempts_total != total || largest != max_attempts) {
    return "a run's \"attempts\" do not agree with its \"seeds\", \"attempts_total\" and "
           "\"attempts_max\"";
  }
  figures.attempts_total = total;

  const auto spheres = run.find("spheres");
  if (spheres == run.end() || !spheres->is_object()) {
    return "a run has no \"spheres\" object";
  }
  std::uint64_t placed = 0;
  for (const auto& [key, value] : spheres->items()) {
    std::uint64_t n = 0;
    if (!read_key(key, engine::MAX_SPHERES, n) || !value.is_number_unsigned()) {
      return "a run's \"spheres\" holds an entry that is not a count of seeds";
    }
    figures.spheres[n] = value.get<std::uint64_t>();
    placed += figures.spheres[n];
  }
  if (placed != figures.seeds) {
    return "a run's \"spheres\" do not count every seed once";
  }

  const auto locations = run.find("item_at_location");
  if (locations == run.end() || !locations->is_array() ||
      locations->size() != engine::NUM_LOCATIONS) {
    return "a run has no \"item_at_location\" list of 37 objects";
  }
  for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
    const Json& codes = (*locations)[loc];
    if (!codes.is_object()) {
      return "an entry of \"item_at_location\" is not an object";
    }
    std::uint64_t at_location = 0;
    for (const auto& [key, value] : codes.items()) {
      std::uint64_t code = 0;
      if (!read_key(key, NUM_CODES - 1, code) || !value.is_number_unsigned()) {
        return "an entry of \"item_at_location\" holds a code that is not 0 to 9";
      }
      figures.item_at_location[loc][code] = value.get<std::uint64_t>();
      at_location += value.get<std::uint64_t>();
    }
    if (at_location != figures.seeds) {
      return "an entry of \"item_at_location\" does not count every seed once";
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
  for (const Json& run : *runs) {
    Figures figures;
    const std::string error = read_run(run, figures);
    if (!error.empty()) {
      read.runs.clear();
      read.error = name + ": " + error;
      return read;
    }
    read.runs.push_back(figures);
  }
  return read;
}

}  // namespace zidaza::census
