// The few file operations that differ between POSIX systems and Windows,
// defined in platform_posix.cc and platform_win32.cc, of which the build
// takes one. Everything else in the program uses the standard library alone.
//
// Failures are returned as an empty result, -1 or false with errno set to
// the cause (on Windows, translated from the system's error code), so that
// the caller reports them the same way on every platform.
#ifndef ZIDAZA_FILES_PLATFORM_H
#define ZIDAZA_FILES_PLATFORM_H

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace zidaza::files {

// What tells one file from every other while it exists: the device and inode
// on POSIX systems, the volume serial number and file index on Windows. Two
// names lead to the same file exactly when their identities are equal.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

enum class FileKind {
  missing,
  regular,
  directory,
  // Only when links are not followed.
  link,
  // A FIFO (a named pipe), which waits for the other end when opened.
  fifo,
  // A block device (POSIX systems), which may hold a whole file system.
  block_device,
  // A character device, socket or anything else that holds no file's bytes.
  other,
};

struct FileStatus {
  FileKind kind = FileKind::missing;
  // Set for every kind but missing (and, on Windows, link).
  FileId id;
  // The permission bits (POSIX mode & 07777), owner and group; 0 on Windows.
  std::uint32_t permissions = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  // The length in bytes of a regular file; 0 for every other kind.
  std::int64_t size = 0;
};

enum class Links { follow, no_follow };

// Returns what `path` is. With Links::follow every link on the way is
// followed, as an open would; with Links::no_follow a link at the end of the
// path is reported as a link. A path that leads to nothing (also through a
// dangling link) is FileKind::missing. Returns nothing, with errno set, when
// the path cannot be examined (no search permission, a loop of links, ...).
std::optional<FileStatus> file_status(const std::filesystem::path& path, Links links);

// Returns where the link `path` points: its text on POSIX systems (relative
// to the link's directory unless absolute), the final path of what it leads
// to on Windows. Returns nothing, with errno set, when it cannot be read.
std::optional<std::filesystem::path> read_link(const std::filesystem::path& path);

enum class OpenMode {
  // An existing file, neither created nor truncated. A FIFO is opened
  // without waiting for a reader: when no one reads it the open fails with
  // ENXIO; once open, writes to it wait as usual.
  existing,
  // A file that must not exist yet; it is created with the mode that a new
  // file of fopen gets (0666 less the umask; writable on Windows).
  create_new,
};

// Opens `path` for writing in binary mode and returns its descriptor, or -1
// with errno set.
int open_for_writing(const std::filesystem::path& path, OpenMode mode);

// Opens `path` for reading in binary mode, without waiting for a writer
// should it be a FIFO, and returns its descriptor, or -1 with errno set.
int open_for_reading(const std::filesystem::path& path);

// Returns the identity of the file open as `descriptor`.
std::optional<FileId> descriptor_id(int descriptor);

// Returns what the file open as `descriptor` is, as file_status does for a
// path. Returns nothing, with errno set, when it cannot be examined.
std::optional<FileStatus> descriptor_status(int descriptor);

// Returns the length in bytes of the file open as `descriptor`: the size of
// a regular file, the capacity of a block device. Returns -1 with errno set
// when it has no length that can be measured: EISDIR for a directory,
// ESPIPE for a FIFO, socket or character device (whose end is never known
// before it is read), or the cause of a failed examination.
std::int64_t measure_descriptor(int descriptor);

// Reads up to `buffer.size()` bytes from `descriptor` at its position,
// continuing after interruptions. Returns the count read (0 at the end), or
// -1 with errno set when the read fails.
std::int64_t read_some(int descriptor, std::span<unsigned char> buffer);

// Writes all of `bytes` to `descriptor`, continuing after partial writes and
// interruptions. Returns false, with errno set, when a write fails.
bool write_whole(int descriptor, std::span<const unsigned char> bytes);

// Gives the open file the permission bits of `like`, and its owner and group
// where the system allows it (a run as root); a file of the running user
// stays so otherwise. Returns false when the permission bits cannot be set.
// Does nothing on Windows, where a replacing file is created writable as its
// target was.
bool copy_owner_and_permissions(int descriptor, const FileStatus& like);

// Cuts or extends the open file to `size` bytes.
bool truncate_file(int descriptor, std::int64_t size);

// Closes `descriptor`; false when the close reports a failure (the descriptor
// is gone either way).
bool close_file(int descriptor);

// Puts the file `from` in the place of `to` in one step, replacing whatever
// file `to` named: rename on POSIX systems, MoveFileExW with
// MOVEFILE_REPLACE_EXISTING on Windows. Both lie in one directory.
bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the file `path` (never a directory).
bool remove_file(const std::filesystem::path& path);

// The running program's process id, which no other running program shares.
std::uint64_t process_id();

// Makes a write beyond the file-size limit fail with EFBIG instead of ending
// the program with SIGXFSZ, and a write into a pipe whose reader is gone fail
// with EPIPE instead of ending it with SIGPIPE, so that every failed write is
// seen and reported by the program itself (POSIX systems; nothing to do on
// Windows).
void ignore_output_signals();

// Which of the standard descriptors 0, 1 and 2 were closed.
struct ClosedStreams {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Opens each of the descriptors 0, 1 and 2 that is closed on the null
// device, so that no file the program opens later takes its place, and
// returns which were closed. Nothing to do on Windows, whose descriptors
// of files never take those numbers.
ClosedStreams open_closed_standard_streams();

}  // namespace zidaza::files

#endif  // ZIDAZA_FILES_PLATFORM_H
