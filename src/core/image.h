// The rules for a cartridge image that every front end shares: its name,
// which sizes can be randomized and how a refused size is told, and storing
// a placement into an image.
#ifndef ZIDAZA_CORE_IMAGE_H
#define ZIDAZA_CORE_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "core/result.h"
#include "engine/location_table.h"

namespace zidaza::core {

// The input image that zidaza reads from the working directory, and that
// the spoiler's patch is made against.
inline constexpr const char* kInputName = "zq.nes";

// The size of the cartridge image the location table was made for.
inline constexpr std::int32_t EXPECTED_IMAGE_SIZE = 131088;

// The smallest image that holds every location: one byte past the largest
// offset.
inline constexpr std::int32_t SMALLEST_IMAGE_SIZE = engine::LARGEST_ROM_OFFSET + 1;

// The iNES header that comes before the cartridge's own bytes; the
// locations' offsets count it.
inline constexpr std::int32_t INES_HEADER_SIZE = 16;

// Returns true when `size` is that of the expected image without its
// header: such a file would be randomized with every location 16 bytes off.
constexpr bool looks_headerless(std::int64_t size) {
  return size == EXPECTED_IMAGE_SIZE - INES_HEADER_SIZE;
}

// What an image's size says about it.
enum class ImageSize {
  // EXPECTED_IMAGE_SIZE bytes.
  expected,
  // Another size that holds every location: randomized after a warning.
  unexpected,
  // Fewer than SMALLEST_IMAGE_SIZE bytes: patching it would write past its
  // end, so it is refused.
  too_small,
  // Beyond a signed 32-bit count of bytes: refused.
  too_large,
};

// Returns what a size of `size` bytes (never negative) says about an image.
constexpr ImageSize classify_image_size(std::int64_t size) {
  if (size > std::numeric_limits<std::int32_t>::max()) {
    return ImageSize::too_large;
  }
  if (size < SMALLEST_IMAGE_SIZE) {
    return ImageSize::too_small;
  }
  return size == EXPECTED_IMAGE_SIZE ? ImageSize::expected : ImageSize::unexpected;
}

// Returns true when an image of this kind is randomized.
constexpr bool is_accepted(ImageSize kind) {
  return kind == ImageSize::expected || kind == ImageSize::unexpected;
}

// How a refused size is worded: as a message of its own or as a part of
// another.
enum class Phrasing {
  // A whole sentence ending in "Nothing written." (zidaza, the page).
  sentence,
  // A clause with no final stop, for a message that goes on around it
  // (zidaza-spoiler).
  clause,
};

// Succeeds when an image of `size` bytes (never negative) is accepted;
// fails with why the image named `name` is refused, phrased as `phrasing`
// says with no line break.
Status check_image_size(std::int64_t size, std::string_view name, Phrasing phrasing);

// Stores each location's item code from `placement` into `image` at the
// location's offset, and changes nothing else. `image` must hold at least
// SMALLEST_IMAGE_SIZE bytes.
inline void patch_image(std::span<unsigned char> image,
                        std::span<const std::int32_t, engine::NUM_LOCATIONS> offsets,
                        std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement) {
  for (std::size_t i = 0; i < engine::NUM_LOCATIONS; ++i) {
    image[static_cast<std::size_t>(offsets[i])] = placement[i];
  }
}

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_IMAGE_H
