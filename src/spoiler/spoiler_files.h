// The files that zidaza-spoiler reads and writes: an image, read for its
// locations by the input rule of files::InputFile, and the patch, written
// by the rule of files::ReplacingFile, with the spoiler's words for what
// went wrong.
#ifndef ZIDAZA_SPOILER_SPOILER_FILES_H
#define ZIDAZA_SPOILER_SPOILER_FILES_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/names.h"
#include "core/result.h"
#include "files/platform.h"
#include "files/replacing_file.h"

namespace zidaza::spoiler {

// What reading an image file found.
struct ImageFile {
  // The file's length in bytes, as measured before it was read.
  std::int64_t size = 0;
  // The file's first bytes, up to SMALLEST_IMAGE_SIZE: all that the
  // locations need. Empty when the size is refused.
  std::vector<unsigned char> head;
  // The file's identity, which no output may lead to.
  files::FileId id;
};

// Reads the first bytes of the image at `path`, refusing (with why not, as a
// clause) a file that cannot be opened, one whose length cannot be measured
// before it is read (a directory, a FIFO, a socket or a character device),
// and one that changed while it was read. A size that core refuses is read
// no further, for the caller to refuse.
core::Result<ImageFile> read_image_file(const std::filesystem::path& path);

// Reads the names file at `path` by the input rule of read_image_file,
// refusing a file longer than core::kMaxNamesFileBytes before it is read,
// then reads it as core::read_names does. Fails with why not, as a clause:
// the reading's failure, or core::read_names's refusal.
core::Result<core::Names> read_names_file(const std::filesystem::path& path);

// Returns why writing `path` failed, as a clause after "cannot write PATH: "
// that says what was left: for WriteFailure::input the caller words its own
// refusal.
std::string write_failure_text(const files::WriteResult& result, const std::string& path);

}  // namespace zidaza::spoiler

#endif  // ZIDAZA_SPOILER_SPOILER_FILES_H
