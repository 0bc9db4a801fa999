#include "core/ips_patch.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/image.h"
#include "engine/location_table.h"
#include "engine/placement.h"

namespace zidaza::core {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) {
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

// An image that holds the table's starting codes at the locations, as the
// original does, and a pattern elsewhere.
Bytes original_image(std::size_t size = EXPECTED_IMAGE_SIZE) {
  Bytes image(size);
  for (std::size_t i = 0; i < size; ++i) {
    image[i] = static_cast<unsigned char>(i * 7 + 1);
  }
  patch_image(image, engine::rom_offset, engine::starting_items);
  return image;
}

TEST(IpsPatch, IsHeaderAndFooterAloneWhenNothingChanges) {
  EXPECT_EQ(ips_patch(original_image(), engine::starting_items), text("PATCHEOF"));
}

TEST(IpsPatch, WritesOneByteRecordsInLocationOrder) {
  engine::Placement placement = engine::starting_items;
  // Location 0 lies at 0x6446, above location 5 at 0x63F1: location order,
  // not offset order. Location 30 has the largest offset, 0x1624C.
  placement[0] = 7;
  placement[5] = 0;
  placement[30] = 2;
  const Bytes expected = concat({text("PATCH"),
                                 {0x00, 0x64, 0x46, 0x00, 0x01, 7},
                                 {0x00, 0x63, 0xF1, 0x00, 0x01, 0},
                                 {0x01, 0x62, 0x4C, 0x00, 0x01, 2},
                                 text("EOF")});
  EXPECT_EQ(ips_patch(original_image(), placement), expected);
}

TEST(IpsPatch, LeavesOutTheLocationsThatKeepTheirCode) {
  const engine::Placement placement = engine::placement_for_seed(42, engine::MoreUpgrades::on);
  const Bytes original = original_image(SMALLEST_IMAGE_SIZE);
  const Bytes patch = ips_patch(original, placement);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < engine::NUM_LOCATIONS; ++i) {
    changed += placement[i] != engine::starting_items[i] ? 1U : 0U;
  }
  ASSERT_GT(changed, 0U);
  ASSERT_LT(changed, static_cast<std::size_t>(engine::NUM_LOCATIONS));
  EXPECT_EQ(patch.size(), 5 + 6 * changed + 3);
  // Bytes of the image other than the locations play no part.
  Bytes other = original;
  other[0] ^= 0xFF;
  other[SMALLEST_IMAGE_SIZE - 2] ^= 0xFF;
  EXPECT_EQ(ips_patch(other, placement), patch);
}

}  // namespace
}  // namespace zidaza::core
