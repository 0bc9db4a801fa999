/*
 * Reads the start of an input and detects a file whose length changes meanwhile. The caller opens,
 * measures, then hands that length to read_start, which fills the buffer and compares the file
 * with it again. The descriptor is shared by these steps and closed by the destructor.
 */
#include "files/input_file.h"

#include <array>
#include <cerrno>

namespace zidaza::files {

InputFile::~InputFile() {
  // Zero is a valid descriptor; only the -1 of a failed or missing open is skipped.
  if (descriptor_ >= 0) {
    close_file(descriptor_);
  }
}

bool InputFile::open(const std::filesystem::path& path) {
  descriptor_ = open_for_reading(path);
  return descriptor_ >= 0;
}

std::optional<FileId> InputFile::id() const { return descriptor_id(descriptor_); }

std::int64_t InputFile::measure() const { return measure_descriptor(descriptor_); }

ReadResult InputFile::read_start(std::span<unsigned char> start, std::int64_t measured) const {
  ReadResult result;
  while (result.read < start.size()) {
    const std::int64_t got = read_some(descriptor_, start.subspan(result.read));
    if (got < 0) {
      result.failure = ReadFailure::read;
      result.cause = errno;
      return result;
    }
    if (got == 0) {
      result.failure = ReadFailure::ended;
      return result;
    }
    result.read += static_cast<std::size_t>(got);
  }
  // With 10 bytes measured and 10 read, one more byte means growth; a partial read has to measure
  // again instead.
  if (static_cast<std::int64_t>(start.size()) == measured) {
    std::array<unsigned char, 1> past{};
    const std::int64_t got = read_some(descriptor_, past);
    if (got < 0) {
      result.failure = ReadFailure::read;
      result.cause = errno;
    } else if (got > 0) {
      result.failure = ReadFailure::changed;
    }
    return result;
  }
  const std::int64_t now = measure_descriptor(descriptor_);
  if (now < 0) {
    result.failure = ReadFailure::read;
    result.cause = errno;
  } else if (now != measured) {
    result.failure = now < measured ? ReadFailure::ended : ReadFailure::changed;
  }
  return result;
}

}  // namespace zidaza::files
