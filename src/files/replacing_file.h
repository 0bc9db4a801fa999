// Writing a file whole or not at all, by one rule for every file the
// programs write (an image, a patch, a census's JSON or SVG): the target is
// settled first, refusing what must be refused before any byte is made, and
// the bytes are committed afterwards.
//
// The rule, by what the name leads to once every link is followed:
// - nothing: a temporary file beside the final target takes the bytes and
//   then the target's name in one step (a dangling link gets its target);
// - a regular file: the user must be allowed to write it itself; the bytes
//   go to a temporary file beside it, which takes its name in one step with
//   its permission bits (and, run as root, its owner and group). Where no
//   temporary file can be made there (a directory the user may not write),
//   the file is emptied and written in place;
// - a character device: written as it is (nothing is made beside it);
// - a FIFO: opened without waiting; no reader is a failed open;
// - a block device: refused, since no one writes a whole file onto a raw
//   device, and it may hold an input;
// - a directory, a socket: the open fails and is reported.
// A name that leads to one of the run's inputs is refused. No file is ever
// created in the place of a device, FIFO, socket or link.
#ifndef ZIDAZA_FILES_REPLACING_FILE_H
#define ZIDAZA_FILES_REPLACING_FILE_H

#include <filesystem>
#include <optional>
#include <span>

#include "files/platform.h"

namespace zidaza::files {

// As many links as the kernel follows in one path before it gives up.
inline constexpr int kMostLinks = 40;

// What `name` leads to once every link at its end is followed: the path of
// the last link's target, read as the system reads it (relative to the
// link's own directory), which is where a write to `name` puts its file.
// The file there need not exist (a dangling link leads to where its target
// would be made). Returns nothing, with errno set, when a link cannot be
// read, a name on the way cannot be examined or there are more than
// kMostLinks links (ELOOP).
std::optional<std::filesystem::path> final_target(const std::filesystem::path& name);

// The step at which a write stopped, for the front end to word it.
enum class WriteFailure {
  // Nothing failed.
  none,
  // The name could not be examined, or the target (or a temporary file
  // beside it) could not be opened: `cause` holds the errno of the open.
  open,
  // The name leads to one of the run's inputs: nothing was opened.
  input,
  // The name leads to a block device: nothing was opened.
  block_device,
  // Writing the bytes (or closing the file) failed.
  write,
  // The complete temporary file could not take the target's name.
  rename,
};

// What a failed write left on the disk.
enum class Left {
  // Nothing was made or changed.
  nothing,
  // The temporary file was removed; the name holds what it held before.
  temporary_removed,
  // The temporary file could not be removed and is left at
  // WriteResult::temporary; the name holds what it held before.
  temporary_left,
  // The file written in place was emptied, so that no part of it is taken
  // for a whole one.
  emptied_in_place,
  // The file written in place could not even be emptied: it may hold a
  // part of the bytes.
  part_in_place,
  // A device or FIFO, which keeps no file: what reached it stays there.
  not_regular,
};

// Whether the name held a file before the write.
enum class Previous { none, existed };

struct WriteResult {
  WriteFailure failure = WriteFailure::none;
  // The errno of the step that failed.
  int cause = 0;
  Left left = Left::nothing;
  // With Left::temporary_removed or temporary_left: whether a previous file
  // keeps the name.
  Previous previous = Previous::none;
  // With Left::temporary_left, where that file is.
  std::filesystem::path temporary;

  bool ok() const { return failure == WriteFailure::none; }
};

// One file to be written whole under `name`, settled once and committed at
// most once. Destroying it before a successful commit closes what it holds
// and removes its temporary file, leaving the name as it was.
class ReplacingFile {
 public:
  explicit ReplacingFile(std::filesystem::path name);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Settles where the bytes will go, by the rule above, refusing a name
  // that leads to a block device or to a file whose identity is among
  // `inputs`, and opens it: the temporary file is made (or the file, device
  // or FIFO opened) here, so that a long run learns at its start that its
  // output cannot be written. Returns the failure, with nothing made or
  // changed, or a result whose ok() is true. Call it once, before commit.
  WriteResult settle(std::span<const FileId> inputs);

  // Writes `bytes` whole to the settled target and puts them in place.
  // Returns the failure with what it left (a failed write or rename leaves
  // the name as it was and removes the temporary file), or a result whose
  // ok() is true. Call it at most once, after a successful settle.
  WriteResult commit(std::span<const unsigned char> bytes);

  // The two halves of commit, for an output of several files that must all
  // be complete before any takes its name. write puts `bytes` whole into
  // the temporary file, which keeps its own name until put_in_place; a
  // failure removes it (or says where it is left), as commit does. A file
  // written in place or a device, which have no temporary file, take the
  // bytes at once, and put_in_place has nothing left to do. Call write at
  // most once, after a successful settle, and put_in_place at most once,
  // after a successful write; destroying the file between the two removes
  // the temporary file.
  WriteResult write(std::span<const unsigned char> bytes);
  WriteResult put_in_place();

  // The name the file was asked for.
  const std::filesystem::path& name() const { return name_; }

  // The temporary file that settle made, which commit puts in the target's
  // place; empty when the bytes go to the file itself (in place, or a
  // device).
  const std::filesystem::path& temporary() const { return temporary_; }

 private:
  enum class Method { unsettled, temporary, written, in_place, direct, finished };

  // Makes the temporary file beside `target` and holds it; false, with
  // errno set, when it cannot be made.
  bool use_temporary_beside(const std::filesystem::path& target);
  WriteResult write_temporary(std::span<const unsigned char> bytes);
  // Removes the temporary file after a failed step, saying in `result`
  // whether it is gone.
  WriteResult remove_temporary(WriteResult result);
  WriteResult commit_in_place(std::span<const unsigned char> bytes);
  WriteResult commit_direct(std::span<const unsigned char> bytes);
  // Closes the held descriptor after a write that `done` says succeeded or
  // not, and finishes; returns whether both did, with `cause` the errno of
  // the first that failed.
  bool close_after(bool done, int& cause);

  std::filesystem::path name_;
  Method method_ = Method::unsettled;
  // The descriptor of the temporary file, of the file written in place or of
  // the device; -1 when none is open.
  int descriptor_ = -1;
  // The temporary file, and the final target whose name it takes.
  std::filesystem::path temporary_;
  std::filesystem::path target_;
  // The file being replaced, whose permission bits and owner the new one
  // takes.
  Previous previous_ = Previous::none;
  FileStatus replaced_;
};

}  // namespace zidaza::files

#endif  // ZIDAZA_FILES_REPLACING_FILE_H
