// Carrying the cartridge image between the disk and memory: read it whole,
// store the placement into it, write it whole.
#ifndef ZIDAZA_FRONTEND_IMAGE_IO_H
#define ZIDAZA_FRONTEND_IMAGE_IO_H

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "engine/location_table.h"
#include "frontend/platform.h"

namespace zidaza::frontend {

// The whole input file, plus one zero byte after it that is never written,
// and which file it came from.
struct Image {
  std::unique_ptr<unsigned char[]> bytes;
  std::int32_t size = 0;
  FileId source;
};

inline constexpr std::int32_t EXPECTED_IMAGE_SIZE = 131088;

// Reads "zq.nes" from the working directory and reports its size on standard
// output. Returns nothing after printing why when it cannot be opened (the
// open-error report and the hint), examined, measured, held (no larger than
// the largest location offset, beyond a signed 32-bit count, or no memory) or
// read whole.
std::optional<Image> read_image();

// Prints the three-line report of a failed open on standard error, naming
// the cause that errno holds on entry. Call it at once after the open.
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
// "<name> written." on standard output. Returns false after printing why on
// standard error when the name leads to the file `input` (zq.nes itself),
// or the file cannot be opened, written whole or put in place.
//
// A regular file, new or replacing one, is first written whole to a
// temporary file beside it, "<file>.zidaza-<process id>-<count>.tmp", which
// then takes the final name in one step (through symbolic links, the place
// of the last link's target), so that the name only ever holds the previous
// file or the complete image. A failure removes only the temporary file. An
// existing file must be writable itself, and keeps its permission bits. A
// device, FIFO or socket is written directly. Where no temporary file can be
// made beside an existing file, that file is written in place, and emptied
// when that write fails. A file-size limit makes the write fail (EFBIG)
// instead of ending the program.
bool write_image(std::span<const unsigned char> image, const FileId& input,
                 const char* output_name);

}  // namespace zidaza::frontend

#endif  // ZIDAZA_FRONTEND_IMAGE_IO_H
