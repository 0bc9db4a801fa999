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
// open-error report and the hint), examined, measured, held (no larger than
// the largest location offset, beyond a signed 32-bit count, or no memory) or
// read whole.
std::optional<Image> read_image();

// Prints the three-line report of a failed open on standard error, naming
// the cause that errno holds on entry. Call it at once after the open.
void report_open_error();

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
bool write_image(std::span<const unsigned char> image, const files::FileId& input,
                 const char* output_name);

}  // namespace zidaza::console

#endif  // ZIDAZA_CONSOLE_IMAGE_IO_H
