/*
 * Checks how image sizes are classified at their limits, and that patching changes the bytes at
 * the location offsets and no others. The size tests walk tables of neighbouring sizes; the patch
 * tests pair the engine's offsets and starting items by index.
 */
#include "core/image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/location_table.h"
#include "support/temp_dir.h"

namespace zidaza::core {
namespace {

TEST(ClassifyImageSize, RefusesWhatCannotHoldEveryLocationOrBeCounted) {
  // Held in 64 bits so that int32_max + 1 below is 2147483648 and does not overflow.
  const std::int64_t int32_max = 0x7FFFFFFF;
  const std::array<std::pair<std::int64_t, ImageSize>, 9> cases = {{
      {0, ImageSize::too_small},
      {16, ImageSize::too_small},
      {90700, ImageSize::too_small},
      {90701, ImageSize::unexpected},
      {131087, ImageSize::unexpected},
      {131088, ImageSize::expected},
      {131089, ImageSize::unexpected},
      {int32_max, ImageSize::unexpected},
      {int32_max + 1, ImageSize::too_large},
  }};
  for (const auto& [size, kind] : cases) {
    EXPECT_EQ(classify_image_size(size), kind) << size;
    EXPECT_EQ(is_accepted(classify_image_size(size)),
              kind == ImageSize::expected || kind == ImageSize::unexpected)
        << size;
  }
}

// The one size that matches is 131088 - 16 = 131072; a byte either way does not.
TEST(LooksHeaderless, OnlyTheExpectedSizeLessItsHeader) {
  const std::array<std::pair<std::int64_t, bool>, 6> cases = {{
      {131072, true},
      {131071, false},
      {131073, false},
      {131088, false},
      {16, false},
      {0, false},
  }};
  for (const auto& [size, headerless] : cases) {
    EXPECT_EQ(looks_headerless(size), headerless) << size;
  }
}

TEST(PatchImage, StoresEachCodeAtItsOffsetAndNothingElse) {
  const testing::Bytes original = testing::make_image(EXPECTED_IMAGE_SIZE);
  testing::Bytes image = original;
  patch_image(image, engine::rom_offset, engine::starting_items);

  // Literal offsets and codes catch a changed table, which the loop below would miss because it
  // takes its expectations from the same tables.
  EXPECT_EQ(image[0x6446], 8);
  EXPECT_EQ(image[0x6432], 9);
  EXPECT_EQ(image[0x640F], 0);
  EXPECT_EQ(image[0xA370], 1);
  EXPECT_EQ(image[0x122C4], 8);
  std::vector<bool> is_location(image.size(), false);
  for (std::size_t i = 0; i < engine::NUM_LOCATIONS; ++i) {
    const auto offset = static_cast<std::size_t>(engine::rom_offset[i]);
    is_location[offset] = true;
    EXPECT_EQ(image[offset], engine::starting_items[i]) << "location " << i;
  }
  for (std::size_t offset = 0; offset < image.size(); ++offset) {
    if (!is_location[offset]) {
      // ASSERT stops at the first stray byte instead of reporting up to 131088 of them.
      ASSERT_EQ(image[offset], original[offset]) << "offset " << offset;
    }
  }
}

TEST(PatchImage, FitsTheSmallestImageThatHoldsEveryLocation) {
  testing::Bytes image(static_cast<std::size_t>(SMALLEST_IMAGE_SIZE), 0xEE);
  patch_image(image, engine::rom_offset, engine::starting_items);
  // Location 30 is expected in the last byte, so a shorter image could not hold it.
  EXPECT_EQ(image.back(), engine::starting_items[30]);
}

}  // namespace
}  // namespace zidaza::core
