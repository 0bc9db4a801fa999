// Drives the sphere computation with arbitrary placements and compares it
// with the literal reading of the rules in tests/support/literal_rules.h:
// the sphere of every location, the number of spheres, the key items that
// each sphere is the first to give, and those collected in the end. Then
// picks one copy of each key item as the check would follow it: whenever the
// check accepts those copies, play with every copy must reach all four key
// items, in at most five spheres. The playthrough's lines are made too, one
// per sphere and one more when something cannot be collected.
//
// Input layout (missing bytes read as 0): 37 bytes, one per location, each
// giving a code (mostly the key items, so that deep layouts are common); then
// four bytes, one per key item, picking which of its copies is chosen.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/playthrough_text.h"
#include "engine/location_table.h"
#include "engine/playthrough.h"
#include "engine/reachability.h"
#include "input_bytes.h"
#include "support/literal_rules.h"

namespace {

using zidaza::engine::ItemCode;

using Bytes = zidaza::fuzz::InputBytes;

ItemCode code_from(std::uint8_t byte) {
  constexpr std::array<ItemCode, 8> kCommon = {0, 1, 7, 9, 8, 9, 2, 0xFF};
  return byte >= 0xF0 ? byte : kCommon[byte % kCommon.size()];
}

[[noreturn]] void fail(const char* what, long got, long want) {
  std::fprintf(stderr, "playthrough: %s: got %ld, want %ld\n", what, got, want);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zidaza::engine;
  Bytes in(data, size);
  Placement placement{};
  for (ItemCode& code : placement) {
    code = code_from(in.next());
  }

  const Playthrough got = playthrough(placement);
  const zidaza::testing::LiteralPlaythrough want = zidaza::testing::literal_playthrough(placement);
  if (got.num_spheres != want.num_spheres) {
    fail("number of spheres", got.num_spheres, want.num_spheres);
  }
  if (count_spheres(placement) != want.num_spheres) {
    fail("count_spheres", count_spheres(placement), want.num_spheres);
  }
  std::array<KeyMask, NUM_LOCATIONS + 1> want_new{};
  KeyMask held = 0;
  for (std::int32_t s = 0; s < want.num_spheres; ++s) {
    KeyMask found = 0;
    for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
      if (want.sphere[loc] == s) {
        found |= key_bit(placement[loc]);
      }
    }
    want_new[static_cast<std::size_t>(s)] = found & ~held;
    held |= found;
  }
  for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
    if (got.sphere[loc] != want.sphere[loc]) {
      fail("sphere of a location", got.sphere[loc], want.sphere[loc]);
    }
  }
  for (std::size_t s = 0; s < MAX_SPHERES; ++s) {
    if (got.new_keys[s] != want_new[s]) {
      fail("new key items of a sphere", static_cast<long>(got.new_keys[s]),
           static_cast<long>(want_new[s]));
    }
  }
  KeyMask want_collected = 0;
  for (std::int32_t i = 0; i < want.collected_count; ++i) {
    want_collected |= key_bit(want.collected[static_cast<std::size_t>(i)]);
  }
  if (got.collected != want_collected || held != want_collected) {
    fail("key items collected", static_cast<long>(got.collected),
         static_cast<long>(want_collected));
  }

  // One chosen copy per key item, as the check follows it.
  KeyLocations key_loc{};
  for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
    std::array<std::int32_t, NUM_LOCATIONS> copies{};
    std::size_t count = 0;
    for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
      if (placement[loc] == key_items[k]) {
        copies[count++] = static_cast<std::int32_t>(loc);
      }
    }
    key_loc[k] = count == 0 ? -1 : copies[in.next() % count];
  }
  if (check_reachability(key_loc) == 1 &&
      (got.collected != ALL_KEYS || got.num_spheres > MAX_SPHERES)) {
    fail("an accepted placement cannot be completed in play", static_cast<long>(got.collected),
         static_cast<long>(ALL_KEYS));
  }

  const std::size_t lines = zidaza::core::playthrough_lines(placement).size();
  const std::size_t want_lines =
      static_cast<std::size_t>(got.num_spheres) + (got.collected == ALL_KEYS ? 0 : 1);
  if (lines != want_lines) {
    fail("playthrough lines", static_cast<long>(lines), static_cast<long>(want_lines));
  }
  return 0;
}
