// The files that zidaza-spoiler reads and writes: an image, read for its
// locations, and a file written whole or not at all.
#ifndef ZIDAZA_SPOILER_SPOILER_FILES_H
#define ZIDAZA_SPOILER_SPOILER_FILES_H

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zidaza::spoiler {

// What reading an image file found.
struct ImageFile {
  // Empty when the file was read to its end; otherwise why not.
  std::string error;
  // The file's length in bytes; counting stops once it passes a signed
  // 32-bit count, which is already too large for an image.
  std::int64_t size = 0;
  // The file's first bytes, up to SMALLEST_IMAGE_SIZE: all that the
  // locations need.
  std::vector<unsigned char> head;
};

// Reads the file at `path` to its end (a device or a pipe too), keeping only
// its first bytes.
ImageFile read_image_file(const std::filesystem::path& path);

// Writes `bytes` as the whole content of `path`, so that `path` never holds
// a part of them: they go to a new file beside it, which is then renamed over
// `path`. Returns "" on success. Otherwise returns why, with the new file
// removed and `path` as it was; an existing `path` that is not a regular file
// (a directory, a device, a symbolic link) is refused, since the rename would
// replace it instead of writing through it. A run killed while writing may
// leave the new file behind, named ".NAME.NUMBER.tmp" beside `path`, but
// never a broken `path`.
std::string replace_file(const std::filesystem::path& path, std::span<const unsigned char> bytes);

}  // namespace zidaza::spoiler

#endif  // ZIDAZA_SPOILER_SPOILER_FILES_H
