/*
 * Checks that patch_image writes each location's code at that location's offset and leaves every
 * other byte as it was, down to an image that ends at the largest offset.
 */
#include "frontend/image_io.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/location_table.h"
#include "support/temp_dir.h"

namespace zidaza::frontend {
namespace {

TEST(PatchImage, StoresEachCodeAtItsOffsetAndNothingElse) {
  const testing::Bytes original = testing::make_image(EXPECTED_IMAGE_SIZE);
  testing::Bytes image = original;
  patch_image(image, engine::rom_offset, engine::starting_items);

  // Written out as literals, these catch a changed table entry, which the loop below would miss
  // because it takes its expectations from the same tables.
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
      ASSERT_EQ(image[offset], original[offset]) << "offset " << offset;
    }
  }
}

TEST(PatchImage, FitsTheSmallestImageThatHoldsEveryLocation) {
  // The extra byte makes LARGEST_ROM_OFFSET the last valid index.
  testing::Bytes image(static_cast<std::size_t>(engine::LARGEST_ROM_OFFSET) + 1, 0xEE);
  patch_image(image, engine::rom_offset, engine::starting_items);
  EXPECT_EQ(image.back(), engine::starting_items[30]);
}

}  // namespace
}  // namespace zidaza::frontend
