// Carrying the cartridge image between the disk and memory: read it whole,
// write it whole.
#ifndef ZIDAZA_CONSOLE_IMAGE_IO_H
#define ZIDAZA_CONSOLE_IMAGE_IO_H

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace zidaza::console {

// The whole input file.
struct Image {
  std::unique_ptr<unsigned char[]> bytes;
  std::int32_t size = 0;
};

// Reads "zq.nes" from the working directory and reports its size on standard
// output. Returns nothing after printing why when it cannot be opened (the
// open-error report and the hint), measured, held (no larger than the largest
// location offset, beyond a signed 32-bit count, or no memory) or read whole.
std::optional<Image> read_image();

// Prints the three-line report of a failed open on standard error. Call it
// at once after the open, while errno still holds the cause.
void report_open_error();

// Writes `image` whole to `output_name` in the working directory and prints
// "<name> written." on standard output. Returns false after printing why when
// the file cannot be opened, written whole or closed. After a failed write
// the regular file that holds the incomplete image is removed (through a
// symbolic link, the link's target); a device is left alone.
bool write_image(std::span<const unsigned char> image, const char* output_name);

}  // namespace zidaza::console

#endif  // ZIDAZA_CONSOLE_IMAGE_IO_H
