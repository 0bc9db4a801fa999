// Reads arbitrary bytes as a seed filter. A refusal must point inside the
// text and its message must name the word and show nothing that moves a
// terminal's cursor; a filter that is read must read back from its own words as the same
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

// Whether `text` holds printable ASCII alone.
bool is_plain(const std::string& text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7e) {
      return false;
    }
  }
  return true;
}

// Whether `text` is well-formed UTF-8 with no control character but the
// newlines between its lines, so that it cannot move a terminal's cursor.
bool is_shown_safely(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\n') || byte == 0x7f) {
        return false;
      }
      ++i;
      continue;
    }
    const std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 0;
    if (length == 0 || byte > 0xf4 || i + length > text.size()) {
      return false;
    }
    std::uint32_t point = byte & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) {
        return false;
      }
      point = point << 6 | (next & 0x3f);
    }
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (point < least || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff) ||
        (point >= 0x80 && point < 0xa0)) {
      return false;
    }
    i += length;
  }
  return true;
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
  if (!reading.ok()) {
    if (reading.error().at > text.size() ||
        reading.error().length > text.size() - reading.error().at || reading.error().why.empty()) {
      fail("a refusal points outside the text", text);
    }
    const std::string message = zidaza::core::filter_error_message(text, reading.error());
    const std::string word = text.substr(reading.error().at, reading.error().length);
    // A word of plain characters stands in the message as it is; any other
    // is shown escaped, so only its plain form can be looked for.
    if (is_plain(word) && message.find(word) == std::string::npos) {
      fail("the message does not name the word", text);
    }
    if (!is_shown_safely(message)) {
      fail("the message holds a control character or a byte of no UTF-8 character", text);
    }
    return 0;
  }
  const std::string words = zidaza::core::filter_text(*reading);
  const zidaza::core::FilterReading again = read_filter(words);
  if (!again.ok() || zidaza::core::filter_text(*again) != words ||
      again->conditions.size() != reading->conditions.size()) {
    fail("the filter's own words do not read back as the same filter", text);
  }
  for (std::size_t n = 0; n < 3; ++n) {
    const std::int32_t attempts = static_cast<std::int32_t>(size * 37 % 400);
    if (zidaza::core::filter_passes(*reading, layout(n), attempts) !=
        zidaza::core::filter_passes(*again, layout(n), attempts)) {
      fail("the filter and its own words judge a layout differently", text);
    }
    for (zidaza::core::Condition condition : reading->conditions) {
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
