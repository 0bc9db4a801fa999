// The few file operations that differ between POSIX systems and Windows.
// Everything else in the program uses the standard library alone.
//
// Failures are returned as an empty result, -1 or false with errno set to
// the cause (on Windows, translated from the system's error code), so that
// the caller reports them the same way on every platform.
#ifndef ZIDAZA_FILES_PLATFORM_H
#define ZIDAZA_FILES_PLATFORM_H

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>

namespace zidaza::files {

// Returns the length in bytes of the open file `file`, found by a seek to its
// end, and leaves the position there. Returns -1 and sets errno when the
// stream cannot be measured: a failed seek or position, or a directory.
std::int64_t measure_stream(std::FILE* file);

// What tells one file from every other while it exists: the device and inode
// on POSIX systems, the volume serial number and file index on Windows. Two
// names lead to the same file exactly when their identities are equal.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// Returns the identity of the file that the open stream `file` reads.
std::optional<FileId> stream_id(std::FILE* file);

enum class FileKind {
  missing,
  regular,
  directory,
  // Only when links are not followed.
  link,
  // A device, FIFO, socket or anything else that holds no file's bytes.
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
  // An existing file, neither created nor truncated.
  existing,
  // A file that must not exist yet; it is created with the mode that a new
  // file of fopen gets (0666 less the umask; writable on Windows).
  create_new,
};

// Opens `path` for writing in binary mode and returns its descriptor, or -1
// with errno set.
int open_for_writing(const std::filesystem::path& path, OpenMode mode);

// Returns the identity of the file open as `descriptor`.
std::optional<FileId> descriptor_id(int descriptor);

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
// the program with SIGXFSZ (POSIX systems; nothing to do on Windows).
void ignore_file_size_signal();

}  // namespace zidaza::files

#endif  // ZIDAZA_FILES_PLATFORM_H
