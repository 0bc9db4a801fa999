/*
 * Wraps the system's file calls in functions that choose a Windows or a POSIX branch at compile
 * time. A failing POSIX or C library call leaves its cause in errno, while Win32 failures are
 * translated by errno_of first. Identities taken from a descriptor, a stream or a path are built
 * from the same two numbers, so they can be compared with one another. Handles opened here for a
 * query are closed before the function returns, with errno kept across the close.
 */
#include "files/platform.h"

#include <cerrno>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace zidaza::files {
namespace fs = std::filesystem;

#if defined(_WIN32)
namespace {

// The C library's reading of the system's error codes for files, so that
// the messages name the same causes as on POSIX systems.
int errno_of(DWORD error) {
  // Several system codes share one cause: a file held by another process (ERROR_SHARING_VIOLATION)
  // reads as EACCES, like a refused permission. Codes not listed become EINVAL.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EINVAL;
  }
}

// Must run right after the failing call, since a later system call may replace the code that
// GetLastError returns.
void set_errno_from_system() { errno = errno_of(GetLastError()); }

// Narrower than the ENOENT group of errno_of: an invalid name or an unknown network share is a
// failure to file_status, not a missing file.
bool is_missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

std::optional<FileId> handle_id(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) == 0) {
    set_errno_from_system();
    return std::nullopt;
  }
  // The index comes in two 32-bit halves: high 1 and low 5 give 0x100000005. The cast precedes the
  // shift, as shifting a 32-bit value by 32 is undefined.
  return FileId{info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The handle still belongs to the descriptor, so it must not be passed to CloseHandle.
HANDLE descriptor_handle(int descriptor) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// Opens what `path` leads to, following links, only to ask about it.
HANDLE open_to_query(const fs::path& path) {
  // An access of 0 asks for attributes only, and sharing everything keeps the query from getting
  // in the way of other users of the file. FILE_FLAG_BACKUP_SEMANTICS is needed to open a
  // directory. The caller closes the handle.
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Symbolic links and junctions lead elsewhere; other reparse points (files
// kept by a cloud service, say) are files of their own.
bool is_link(const fs::path& path) {
  // The search describes the entry itself instead of following it, and dwReserved0 holds the
  // reparse tag only when the reparse attribute is set. When the search fails the path counts as
  // no link, and file_status goes on to open it.
  WIN32_FIND_DATAW data{};
  const HANDLE search = FindFirstFileW(path.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) {
    return false;
  }
  FindClose(search);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
          data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

}  // namespace
#endif

// Finds the length by seeking to the end and leaves the stream there, so a caller that reads next
// must seek back first.
std::int64_t measure_stream(std::FILE* file) {
#if defined(_WIN32)
  // long is 32 bits wide here; the 64-bit calls measure any file.
  if (_fseeki64(file, 0, SEEK_END) != 0) {
    return -1;
  }
  return _ftelli64(file);
#else
  // A directory opens for reading on POSIX systems, and its end position
  // is no length.
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  if (fseeko(file, 0, SEEK_END) != 0) {
    return -1;
  }
  return static_cast<std::int64_t>(ftello(file));
#endif
}

std::optional<FileId> descriptor_id(int descriptor) {
#if defined(_WIN32)
  return handle_id(descriptor_handle(descriptor));
#else
  struct stat info {};
  if (fstat(descriptor, &info) != 0) {
    return std::nullopt;
  }
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
#endif
}

// Goes through the stream's descriptor, so the result equals what descriptor_id gives for the same
// file.
std::optional<FileId> stream_id(std::FILE* file) {
#if defined(_WIN32)
  return descriptor_id(_fileno(file));
#else
  return descriptor_id(fileno(file));
#endif
}

// The status starts as missing, so returning it untouched is the answer for a path that leads
// nowhere; an empty result is kept for a path that could not be examined.
std::optional<FileStatus> file_status(const fs::path& path, Links links) {
  FileStatus status;
#if defined(_WIN32)
  // These attributes are those of the link itself, so it is recognized before open_to_query would
  // follow it. A dangling link is therefore a link here, but missing when links are followed.
  if (links == Links::no_follow) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      if (is_missing(error)) {
        return status;
      }
      errno = errno_of(error);
      return std::nullopt;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && is_link(path)) {
      status.kind = FileKind::link;
      return status;
    }
  }
  const HANDLE handle = open_to_query(path);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (is_missing(error)) {
      return status;
    }
    errno = errno_of(error);
    return std::nullopt;
  }
  std::optional<FileStatus> result;
  // A console, pipe or other device is no disk file and is not asked for a volume and index.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    status.kind = FileKind::other;
    result = status;
  } else if (BY_HANDLE_FILE_INFORMATION info{}; GetFileInformationByHandle(handle, &info) != 0) {
    status.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::directory
                                                                          : FileKind::regular;
    status.id =
        FileId{info.dwVolumeSerialNumber,
               (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    result = status;
  } else {
    set_errno_from_system();
  }
  // The caller needs the cause set above, whatever closing the handle does to errno.
  const int cause = errno;
  CloseHandle(handle);
  errno = cause;
  return result;
#else
  struct stat info {};
  const int result =
      links == Links::follow ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
  if (result != 0) {
    // Only ENOENT counts as missing. ENOTDIR, where the path runs through a plain file, stays a
    // failure, as do EACCES and ELOOP.
    if (errno == ENOENT) {
      return status;
    }
    return std::nullopt;
  }
  if (S_ISREG(info.st_mode)) {
    status.kind = FileKind::regular;
  } else if (S_ISDIR(info.st_mode)) {
    status.kind = FileKind::directory;
  } else if (S_ISLNK(info.st_mode)) {
    status.kind = FileKind::link;
  } else {
    status.kind = FileKind::other;
  }
  status.id =
      FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  // The mask drops the file type: a mode of 0100644 leaves 0644, and the set-id and sticky bits
  // are kept.
  status.permissions = static_cast<std::uint32_t>(info.st_mode) & 07777U;
  status.owner = static_cast<std::uint32_t>(info.st_uid);
  status.group = static_cast<std::uint32_t>(info.st_gid);
  return status;
#endif
}

std::optional<fs::path> read_link(const fs::path& path) {
#if defined(_WIN32)
  // Opening follows the link, so a dangling one fails here, whereas readlink on POSIX systems
  // still returns its text.
  const HANDLE handle = open_to_query(path);
  if (handle == INVALID_HANDLE_VALUE) {
    set_errno_from_system();
    return std::nullopt;
  }
  std::wstring buffer(MAX_PATH, L'\0');
  std::optional<fs::path> result;
  for (;;) {
    // The call returns the length without the terminator when the path fits, and the size needed
    // with it when it does not. A path of 300 characters first gives 301, the buffer grows to 301,
    // and the next call gives 300, which is below the size and accepted.
    const DWORD length =
        GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) {
      set_errno_from_system();
      break;
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      result = fs::path(buffer);
      break;
    }
    buffer.resize(length);
  }
  const int cause = errno;
  CloseHandle(handle);
  errno = cause;
  return result;
#else
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
      return std::nullopt;
    }
    // A full buffer is taken as possibly cut: 255 bytes in 256 are accepted, while 256 lead to
    // another try with 512.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return fs::path(buffer);
    }
    // The text may have been cut at the buffer's end; /proc's links report
    // no length of their own, so grow until it fits.
    if (buffer.size() >= (std::size_t{1} << 20)) {
      errno = ENAMETOOLONG;
      return std::nullopt;
    }
    buffer.resize(buffer.size() * 2);
  }
#endif
}

int open_for_writing(const fs::path& path, OpenMode mode) {
#if defined(_WIN32)
  // Without _O_BINARY the C library would write each newline as a carriage return and a newline.
  // _O_EXCL makes the open fail with EEXIST when the name is taken, so no existing file is
  // overwritten.
  const int flags = _O_WRONLY | _O_BINARY | (mode == OpenMode::create_new ? _O_CREAT | _O_EXCL : 0);
  return _wopen(path.c_str(), flags, _S_IREAD | _S_IWRITE);
#else
  if (mode == OpenMode::create_new) {
    // The mode that fopen gives a new file; the umask takes its share.
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  }
  // Nothing is truncated here, so old bytes beyond the new output stay until truncate_file cuts
  // them.
  return open(path.c_str(), O_WRONLY);
#endif
}

bool write_whole(int descriptor, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
#if defined(_WIN32)
    // _write takes an unsigned count and returns an int, so a chunk stays at 1 GiB or less; 2.5
    // GiB goes out as 1, 1 and 0.5 if each write is complete.
    const unsigned chunk =
        bytes.size() > (1U << 30) ? 1U << 30 : static_cast<unsigned>(bytes.size());
    const int written = _write(descriptor, bytes.data(), chunk);
#else
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
#endif
    if (written < 0) {
      // An interrupted call wrote nothing, so the same bytes are tried again.
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    if (written == 0) {
      // No progress and no cause: never loop on it.
      errno = EIO;
      return false;
    }
    // If 4 of 10 bytes were taken, the next round starts at the fifth with 6 left.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool copy_owner_and_permissions(int descriptor, const FileStatus& like) {
#if defined(_WIN32)
  (void)descriptor;
  (void)like;
  return true;
#else
  // Only root may give a file away; anyone else keeps the new file. The
  // owner goes first, as a change of owner clears the set-id bits.
  if (fchown(descriptor, static_cast<uid_t>(like.owner), static_cast<gid_t>(like.group)) != 0) {
    // Not allowed: the new file stays the running user's.
  }
  // This call alone decides the result; a refused change of owner is tolerated.
  return fchmod(descriptor, static_cast<mode_t>(like.permissions)) == 0;
#endif
}

bool truncate_file(int descriptor, std::int64_t size) {
#if defined(_WIN32)
  return _chsize_s(descriptor, size) == 0;
#else
  return ftruncate(descriptor, static_cast<off_t>(size)) == 0;
#endif
}

// A failed close must not be repeated, as the number may by then belong to another file.
bool close_file(int descriptor) {
#if defined(_WIN32)
  return _close(descriptor) == 0;
#else
  return close(descriptor) == 0;
#endif
}

bool replace_file(const fs::path& from, const fs::path& to) {
#if defined(_WIN32)
  // Without MOVEFILE_COPY_ALLOWED, a move to another volume fails with EXDEV instead of becoming a
  // copy, which would not happen in one step.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
    set_errno_from_system();
    return false;
  }
  return true;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

bool remove_file(const fs::path& path) {
#if defined(_WIN32)
  return _wremove(path.c_str()) == 0;
#else
  // A symbolic link is itself removed, not the file it leads to.
  return unlink(path.c_str()) == 0;
#endif
}

std::uint64_t process_id() {
#if defined(_WIN32)
  return GetCurrentProcessId();
#else
  return static_cast<std::uint64_t>(getpid());
#endif
}

void ignore_file_size_signal() {
#if !defined(_WIN32)
  // With the signal ignored, a write past the limit fails with EFBIG and write_whole returns
  // false. The setting holds for the whole process, so it belongs before the first write.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace zidaza::files
