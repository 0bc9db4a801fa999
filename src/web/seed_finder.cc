#include "web/seed_finder.h"

#include "core/json_writer.h"
#include "core/race_line.h"
#include "core/seed.h"
#include "core/seed_filter.h"
#include "core/spoiler_rows.h"
#include "engine/check_code.h"
#include "engine/glibc_random.h"
#include "engine/playthrough.h"

namespace zidaza::web {

std::string find_seed(std::string_view filter_text, engine::MoreUpgrades more_upgrades,
                      std::uint32_t from, std::uint32_t count) {
  core::JsonWriter json;
  json.begin_object();
  const core::FilterReading reading = core::read_filter(filter_text);
  json.key("ok");
  json.boolean(reading.ok());
  json.key("error");
  json.string(reading.ok() ? "" : core::filter_error_message(filter_text, reading.error()));
  if (!reading.ok()) {
    json.end_object();
    return json.text();
  }
  json.key("filter");
  json.string(core::filter_text(*reading));
  std::uint32_t seed = from == 0 ? 1 : from;
  std::uint32_t scanned = 0;
  bool found = false;
  engine::Placement placement{};
  std::int32_t attempts = 0;
  while (scanned < count && !found) {
    placement = engine::starting_items;
    engine::GlibcRandom generator(seed);
    attempts = engine::randomize_placement(placement, more_upgrades, generator);
    found = core::filter_passes(*reading, placement, attempts);
    ++scanned;
    if (!found) {
      seed = seed == 0xFFFFFFFFU ? 1 : seed + 1;
    }
  }
  json.key("scanned");
  json.number(scanned);
  json.key("next");
  json.number(found ? (seed == 0xFFFFFFFFU ? 1 : seed + 1) : seed);
  json.key("found");
  if (!found) {
    json.null();
  } else {
    const std::uint32_t code = engine::check_code(placement);
    json.begin_object();
    json.key("seed");
    json.number(core::signed_seed(seed));
    json.key("value");
    json.number(seed);
    json.key("moreUpgrades");
    json.boolean(more_upgrades == engine::MoreUpgrades::on);
    json.key("checkCode");
    json.string(core::check_code_text(code));
    json.key("spheres");
    json.number(engine::count_spheres(placement));
    json.key("attempts");
    json.number(attempts);
    json.key("raceLine");
    json.string(core::race_line(seed, more_upgrades, code));
    json.end_object();
  }
  json.end_object();
  return json.text();
}

}  // namespace zidaza::web
