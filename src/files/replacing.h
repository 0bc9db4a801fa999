// Replacing a file whole: the bytes go to a temporary file beside the
// target, which then takes the target's name in one step, so that the name
// only ever holds the previous file or all of the new bytes.
#ifndef ZIDAZA_FILES_REPLACING_H
#define ZIDAZA_FILES_REPLACING_H

#include <filesystem>
#include <optional>
#include <span>

#include "files/platform.h"

namespace zidaza::files {

// What `name` leads to once every link is followed: the path of the last
// link's target, read as the system would read it (relative to the link's
// own directory). The file there need not exist. Returns nothing, with errno
// set, when a link cannot be read or there are too many of them.
std::optional<std::filesystem::path> final_target(const std::filesystem::path& name);

struct TemporaryFile {
  std::filesystem::path path;
  int descriptor = -1;
};

// Creates, open for writing, a file that no other run can have:
// "<target's name>.zidaza-<process id>-<count>.tmp" in the target's
// directory, made only if no file of that name exists. Returns nothing, with
// errno set, when none can be made.
std::optional<TemporaryFile> create_temporary_beside(const std::filesystem::path& target);

struct ReplaceResult {
  bool done = false;
  // The errno of the step that failed.
  int cause = 0;
  // False when a failed run could not remove its temporary file either.
  bool temporary_removed = true;
};

// Writes `bytes` into `temporary`, closes it and puts it in the place of
// `target` (rename on POSIX systems, MoveFileExW on Windows), with the owner
// and permission bits of the file it `replaced` (null for a new file). On
// any failure only the temporary file is removed, and `target` is left as it
// was.
ReplaceResult write_and_replace(std::span<const unsigned char> bytes,
                                const TemporaryFile& temporary, const std::filesystem::path& target,
                                const FileStatus* replaced);

}  // namespace zidaza::files

#endif  // ZIDAZA_FILES_REPLACING_H
