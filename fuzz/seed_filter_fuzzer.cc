// Reads arbitrary bytes as a seed filter. A refusal must point inside the
// text; a filter that is read must read back from its own words as the same
// filter, judging every layout alike, and each condition written after "!"
// must judge the opposite way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/seed_filter.h"
#include "engine/location_table.h"
#include "engine/placement.h"
#include "finding_report.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text) {
  zidaza::fuzz::report_finding(
      "seed_filter", std::string(what) + ": text of " + std::to_string(text.size()) + " bytes");
}

// A few layouts to judge with: the table's own order and two seeds'.
const zidaza::engine::Placement& layout(std::size_t n) {
  static const zidaza::engine::Placement layouts[] = {
      zidaza::engine::starting_items,
      zidaza::engine::placement_for_seed(42, zidaza::engine::MoreUpgrades::on),
      zidaza::engine::placement_for_seed(7, zidaza::engine::MoreUpgrades::off),
  };
  return layouts[n % 3];
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  zidaza::fuzz::keep_standard_error();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zidaza::core::read_filter;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const zidaza::core::FilterReading reading = read_filter(text);
  if (!reading.filter) {
    if (reading.error.at > text.size() || reading.error.length > text.size() - reading.error.at ||
        reading.error.why.empty()) {
      fail("a refusal points outside the text", text);
    }
    const std::string message = zidaza::core::filter_error_message(text, reading.error);
    if (message.find(text.substr(reading.error.at, reading.error.length)) == std::string::npos) {
      fail("the message does not name the word", text);
    }
    return 0;
  }
  const std::string words = zidaza::core::filter_text(*reading.filter);
  const zidaza::core::FilterReading again = read_filter(words);
  if (!again.filter || zidaza::core::filter_text(*again.filter) != words ||
      again.filter->conditions.size() != reading.filter->conditions.size()) {
    fail("the filter's own words do not read back as the same filter", text);
  }
  for (std::size_t n = 0; n < 3; ++n) {
    const std::int32_t attempts = static_cast<std::int32_t>(size * 37 % 400);
    if (zidaza::core::filter_passes(*reading.filter, layout(n), attempts) !=
        zidaza::core::filter_passes(*again.filter, layout(n), attempts)) {
      fail("the filter and its own words judge a layout differently", text);
    }
    for (zidaza::core::Condition condition : reading.filter->conditions) {
      zidaza::core::SeedFilter one{{condition}};
      const bool holds = zidaza::core::filter_passes(one, layout(n), attempts);
      condition.negated = !condition.negated;
      one.conditions[0] = condition;
      if (zidaza::core::filter_passes(one, layout(n), attempts) == holds) {
        fail("a condition and its negation judge alike", text);
      }
    }
  }
  return 0;
}
