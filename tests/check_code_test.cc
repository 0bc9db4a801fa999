#include "engine/check_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "core/spoiler_rows.h"
#include "engine/placement.h"

namespace zidaza::engine {
namespace {

Placement filled(ItemCode code) {
  Placement placement{};
  placement.fill(code);
  return placement;
}

// Values worked out independently from the definition of 32-bit FNV-1a, so
// that the code stays the same on every platform and in every front end.
TEST(CheckCode, IsFnv1aOfThePlacedCodes) {
  struct Case {
    const char* title;
    Placement placement;
    std::uint32_t code;
  };
  const Case cases[] = {
      {"starting items", starting_items, 0xA3353F8FU},
      {"all zero", filled(0), 0x2DFE038FU},
      {"all NO_ITEM", filled(NO_ITEM), 0xCBC7B0AAU},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_code(c.placement), c.code) << c.title;
  }
}

TEST(CheckCode, ChangesWhenTwoLocationsTrade) {
  Placement swapped = starting_items;
  std::swap(swapped[0], swapped[1]);
  EXPECT_EQ(check_code(swapped), 0x3D7265C9U);
}

TEST(CheckCode, PinnedForASeed) {
  // zidaza-spoiler 42 and the page show this code; a change here means the
  // same seed no longer gives the same layout.
  EXPECT_EQ(core::check_code_text(check_code(placement_for_seed(42, MoreUpgrades::off))),
            "94E21887");
}

}  // namespace
}  // namespace zidaza::engine
