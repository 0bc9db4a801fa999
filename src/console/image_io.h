// Carrying the cartridge image between the disk and memory: read it whole,
// write it whole.
#ifndef ZIDAZA_CONSOLE_IMAGE_IO_H
#define ZIDAZA_CONSOLE_IMAGE_IO_H

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "files/platform.h"

namespace zidaza::console {

// The whole input file, and which file it came from.
struct Image {
  std::unique_ptr<unsigned char[]> bytes;
  std::int32_t size = 0;
  files::FileId source;
};

// Reads "zq.nes" from the working directory and reports its size on standard
// output. Returns nothing after printing why when it cannot be opened (the
// open-error report and the hint), examined, measured (a directory, or a
// FIFO or device whose length is not known before it is read), held (no
// larger than the largest location offset, beyond a signed 32-bit count, or
// no memory) or read whole, or when it changed while it was read.
std::optional<Image> read_image();

// Prints the three-line report of a failed open on standard error, naming
// the cause that errno holds on entry. Call it at once after the open.
void report_open_error();

// Writes `image` whole to `output_name` in the working directory by the rule
// of files::ReplacingFile and prints "<name> written." on standard output.
// Returns false after printing why on standard error when the name leads to
// the file `input` (zq.nes itself) or to a block device, or the file cannot
// be opened, written whole or put in place. The messages say what is left:
// the previous file kept and the temporary file removed, the temporary file
// left, a file written in place emptied, a device written as far as it went.
bool write_image(std::span<const unsigned char> image, const files::FileId& input,
                 const char* output_name);

}  // namespace zidaza::console

#endif  // ZIDAZA_CONSOLE_IMAGE_IO_H
