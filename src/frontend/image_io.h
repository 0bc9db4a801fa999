// Carrying the cartridge image between the disk and memory: read it whole,
// store the placement into it, write it whole.
#ifndef ZIDAZA_FRONTEND_IMAGE_IO_H
#define ZIDAZA_FRONTEND_IMAGE_IO_H

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "engine/location_table.h"

namespace zidaza::frontend {

// The whole input file, plus one zero byte after it that is never written.
struct Image {
  std::unique_ptr<unsigned char[]> bytes;
  std::int32_t size = 0;
};

inline constexpr std::int32_t EXPECTED_IMAGE_SIZE = 131088;

// Reads "zq.nes" from the working directory and reports its size on standard
// output. Returns nothing after printing why when it cannot be opened (the
// open-error report and the hint), measured, held (no larger than the largest
// location offset, beyond a signed 32-bit count, or no memory) or read whole.
std::optional<Image> read_image();

// Prints the three-line report of a failed open on standard error. Call it
// at once after the open, while errno still holds the cause.
void report_open_error();

// Stores each location's item code from `placement` into `image` at the
// location's offset. Every offset must lie inside the image, which
// read_image ensures. Pure, so that front ends without files use it too.
inline void patch_image(std::span<unsigned char> image,
                        std::span<const std::int32_t, engine::NUM_LOCATIONS> offsets,
                        std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement) {
  for (std::size_t i = 0; i < engine::NUM_LOCATIONS; ++i) {
    image[static_cast<std::size_t>(offsets[i])] = placement[i];
  }
}

// Writes `image` whole to `output_name` in the working directory and prints
// "<name> written." on standard output. Returns false after printing why when
// the file cannot be opened, written whole or closed. After a failed write
// the regular file that holds the incomplete image is removed (through a
// symbolic link, the link's target); a device is left alone.
bool write_image(std::span<const unsigned char> image, const char* output_name);

}  // namespace zidaza::frontend

#endif  // ZIDAZA_FRONTEND_IMAGE_IO_H
