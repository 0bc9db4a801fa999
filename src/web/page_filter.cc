/*
 * Answers for the finder's filter box: what a filter text means as form fields, how many seeds of
 * a sample pass it, and a progress sentence with an expected time. The first two read the text
 * with core::read_filter, and a text that does not read ends in a report with its error or in a
 * count of 0. The sample's count serves search_progress, which pools it with the search's own
 * seeds. Nothing is kept between calls.
 */
#include "web/page_filter.h"

#include <cmath>

#include "core/json_writer.h"
#include "core/seed_filter.h"
#include "engine/glibc_random.h"

namespace zidaza::web {
namespace {

// `value`, rounded, with a comma between groups of three digits.
std::string grouped(double value) {
  std::string digits = std::to_string(static_cast<long long>(std::llround(value)));
  // Working from the right keeps the places still to come unmoved: 1234567 gets a comma at 4, then
  // at 1, and becomes 1,234,567.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<std::size_t>(at), ",");
  }
  return digits;
}

// A time as a player reads it: "under a second", "about 40 s", "about 12
// min", "about 3 h", "about 5 days".
std::string time_text(double seconds) {
  if (seconds < 1) {
    return "under a second";
  }
  const std::pair<double, const char*> units[] = {
      {86400, " days"}, {3600, " h"}, {60, " min"}, {1, " s"}};
  for (const auto& [size, unit] : units) {
    // A unit is used from two of it on: 119 seconds stay "about 119 s", 120 become "about 2 min".
    // Seconds, last in the list, take whatever is left.
    if (seconds >= 2 * size || size == 1) {
      return "about " + grouped(seconds / size) + unit;
    }
  }
  return "";
}

}  // namespace

std::string filter_form_json(std::string_view text) {
  const core::FilterReading reading = core::read_filter(text);
  // The reading holds a filter only when ok() is true, so each use of it is guarded. A filter that
  // reads but that no seed passes gives "ok" false with "readable" true.
  const std::string impossible = reading.ok() ? core::impossibility(*reading) : "";
  const core::FieldTexts fields = reading.ok() ? core::field_texts(*reading) : core::FieldTexts{};
  core::JsonWriter json;
  json.begin_object();
  json.key("ok");
  json.boolean(reading.ok() && impossible.empty());
  json.key("readable");
  json.boolean(reading.ok());
  json.key("error");
  json.string(!reading.ok() ? core::filter_error_message(text, reading.error()) : impossible);
  json.key("filter");
  json.string(reading.ok() ? core::filter_text(*reading) : "");
  // In the order that zidaza_filter takes the fields.
  json.key("fields");
  json.begin_list();
  for (const std::string* value :
       {&fields.spheres_comparison, &fields.spheres, &fields.item, &fields.item_not,
        &fields.item_where, &fields.key, &fields.key_sphere}) {
    json.string(*value);
  }
  json.end_list();
  json.key("rest");
  json.string(fields.rest);
  json.key("unshown");
  json.string(fields.rest.empty()
                  ? ""
                  : "The fields above cannot show " + fields.rest + ": the filter keeps it.");
  json.end_object();
  return json.text();
}

std::uint32_t sample_passes(std::string_view text, engine::MoreUpgrades more_upgrades,
                            std::uint32_t start, std::uint32_t count) {
  const core::FilterReading reading = core::read_filter(text);
  if (!reading.ok()) {
    return 0;
  }
  std::uint32_t passed = 0;
  // The unsigned sum wraps: a start of 1 gives 2147483649, and 2147483648 gives 0, which the next
  // line turns into 1.
  std::uint32_t seed = start + 0x80000000U;
  seed = seed == 0 ? 1 : seed;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each seed needs its own copy of the starting items, because the randomizer changes the
    // placement it is given.
    engine::Placement placement = engine::starting_items;
    engine::GlibcRandom generator(seed);
    const std::int32_t attempts = engine::randomize_placement(placement, more_upgrades, generator);
    passed += core::filter_passes(*reading, placement, attempts) ? 1U : 0U;
    seed = seed == 0xFFFFFFFFU ? 1 : seed + 1;
  }
  return passed;
}

std::string search_progress(std::string_view filter, double scanned, double seconds,
                            double sample_looked, double sample_passed) {
  std::string text = "Searching for " + std::string(filter) + ": " + grouped(scanned) +
                     (scanned == 1 ? " seed" : " seeds") + " looked at";
  const double rate = seconds > 0 ? scanned / seconds : 0;
  if (rate > 0) {
    text += ", " + grouped(rate) + " a second";
  }
  text += "…";
  const double looked = scanned + sample_looked;
  // The divisions by the rate below need it above 0, so a search without time or seeds yet ends
  // with the first sentence.
  if (rate <= 0 || looked <= 0) {
    return text;
  }
  if (sample_passed > 0) {
    // With 900 seeds scanned in 3 seconds and 2 passes in a sample of 100, this is 1000 / 2 = 500,
    // and 500 / 300 a second reads "about 2 s".
    const double one_in = looked / sample_passed;
    text += " So far 1 in " + grouped(one_in) + " passes: a match in " + time_text(one_in / rate) +
            " on average.";
  } else {
    text += " None of " + grouped(looked) + " has passed so far: a match may take more than " +
            time_text(looked / rate) + ".";
  }
  return text;
}

}  // namespace zidaza::web
