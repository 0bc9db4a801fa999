// Reading an input whole, by one rule for every file the programs read: an
// input is opened without waiting (a FIFO with no writer never holds the
// run), must have a length that can be measured before it is read (a
// regular file or a block device), and must still have that length once it
// is read.
#ifndef ZIDAZA_FILES_INPUT_FILE_H
#define ZIDAZA_FILES_INPUT_FILE_H

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "files/platform.h"

namespace zidaza::files {

// The step at which reading an input stopped.
enum class ReadFailure {
  none,
  // A read failed: `cause` holds its errno.
  read,
  // The file ended before the length measured: it was cut short meanwhile.
  ended,
  // The file is longer than measured now: it grew while it was read.
  changed,
};

struct ReadResult {
  ReadFailure failure = ReadFailure::none;
  int cause = 0;
  // The bytes read into the buffer.
  std::size_t read = 0;

  bool ok() const { return failure == ReadFailure::none; }
};

// One input file, open for reading from its start; closed when destroyed.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `path` for reading without waiting for a FIFO's writer. Returns
  // false, with errno set, when it cannot be opened.
  bool open(const std::filesystem::path& path);

  // The identity of the open file, for the outputs that must never lead to
  // it; nothing, with errno set, when it cannot be examined.
  std::optional<FileId> id() const;

  // The length in bytes of the open file (see measure_descriptor): -1, with
  // errno set, for a directory (EISDIR), a FIFO, socket or character device
  // (ESPIPE), whose length cannot be known before it is read, or a failed
  // examination.
  std::int64_t measure() const;

  // Fills `start` with the file's first bytes, `measured` being the length
  // that measure() gave (at least start.size()), and checks that the file
  // still has that length: when `start` takes the whole file, by a read
  // past its end that must find nothing; otherwise by measuring it again.
  ReadResult read_start(std::span<unsigned char> start, std::int64_t measured) const;

 private:
  int descriptor_ = -1;
};

}  // namespace zidaza::files

#endif  // ZIDAZA_FILES_INPUT_FILE_H
