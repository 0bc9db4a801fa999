// Drives the requirement test with arbitrary rows, collected lists and
// lengths, and the reachability check with arbitrary chosen locations, and
// compares both with the literal reading of their rules in
// tests/support/literal_rules.h.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/location_table.h"
#include "engine/reachability.h"
#include "engine/requirement.h"
#include "finding_report.h"
#include "input_bytes.h"
#include "support/literal_rules.h"

namespace {

using zidaza::engine::ItemCode;
using zidaza::engine::NO_ITEM;

using Bytes = zidaza::fuzz::InputBytes;

// Mostly the codes that matter, so that matches are common; a high byte
// stands for itself.
ItemCode code_from(std::uint8_t byte) {
  constexpr std::array<ItemCode, 6> kCommon = {0, 1, 7, 9, NO_ITEM, 2};
  return byte >= 0xC0 ? byte : kCommon[byte % kCommon.size()];
}

std::vector<ItemCode> codes(Bytes& in, std::size_t count) {
  std::vector<ItemCode> out(count);
  for (ItemCode& code : out) {
    code = code_from(in.next());
  }
  return out;
}

// A length from -3 to 8: below zero, within the sequences and beyond them.
std::int32_t length_from(std::uint8_t byte) { return static_cast<std::int32_t>(byte % 12) - 3; }

[[noreturn]] void fail(const char* what, std::int32_t got, std::int32_t want) {
  zidaza::fuzz::report_finding("requirement", std::string(what) + ": got " + std::to_string(got) +
                                                  ", want " + std::to_string(want));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  zidaza::fuzz::keep_standard_error();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zidaza::engine;
  Bytes in(data, size);

  // Sequences of 0 to 6 entries around the real width of 4.
  const std::vector<ItemCode> collected = codes(in, in.next() % 7);
  const std::vector<ItemCode> req_row = codes(in, in.next() % 7);
  const std::vector<ItemCode> alt_row = codes(in, in.next() % 7);
  const std::int32_t collected_length = length_from(in.next());
  const std::int32_t row_length = length_from(in.next());
  const ItemCode item = code_from(in.next());

  const std::int32_t col = item_col(collected, req_row, alt_row, collected_length, row_length);
  const std::int32_t col_want =
      zidaza::testing::literal_item_col(collected, req_row, alt_row, collected_length, row_length);
  if (col != col_want) {
    fail("item_col", col, col_want);
  }
  const std::int32_t has = item_collected(item, collected, collected_length);
  const std::int32_t has_want =
      zidaza::testing::literal_item_collected(item, collected, collected_length);
  if (has != has_want) {
    fail("item_collected", has, has_want);
  }

  // As the engine calls it, on a table row: the answer depends on the set of
  // collected codes alone, and collecting one more never takes it back.
  const auto loc = static_cast<std::size_t>(in.next() % NUM_LOCATIONS);
  std::array<ItemCode, REQ_SLOTS> list = {NO_ITEM, NO_ITEM, NO_ITEM, NO_ITEM};
  for (ItemCode& entry : list) {
    entry = code_from(in.next());
  }
  const std::int32_t before = item_col(list, req[loc], alt_req[loc], REQ_SLOTS, REQ_SLOTS);
  std::array<ItemCode, REQ_SLOTS> reversed = {list[3], list[2], list[1], list[0]};
  if (item_col(reversed, req[loc], alt_req[loc], REQ_SLOTS, REQ_SLOTS) != before) {
    fail("item_col depends on the order of the collected list", 1 - before, before);
  }
  const std::size_t slot = in.next() % REQ_SLOTS;
  if (list[slot] == NO_ITEM) {
    list[slot] = key_items[in.next() % NUM_KEY_ITEMS];
    const std::int32_t after = item_col(list, req[loc], alt_req[loc], REQ_SLOTS, REQ_SLOTS);
    if (before == 1 && after != 1) {
      fail("collecting one more code made a location unreachable", after, before);
    }
  }

  // Chosen locations from -2 to 38, so that a few lie outside the table.
  KeyLocations key_loc{};
  for (std::int32_t& entry : key_loc) {
    entry = static_cast<std::int32_t>(in.next() % 41) - 2;
  }
  const std::int32_t verdict = check_reachability(key_loc);
  const std::int32_t verdict_want = zidaza::testing::literal_check(key_loc).accepted;
  if (verdict != verdict_want) {
    fail("check_reachability", verdict, verdict_want);
  }
  return 0;
}
