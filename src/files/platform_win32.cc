/*
 * Carries out the file operations of the platform interface with Win32 calls and the Windows C
 * library. Descriptors come from the C library, and their system handles are borrowed from it for
 * questions about identity, kind and length. Questions about a path open a handle of their own,
 * which is closed before returning. Win32 error codes are turned into errno at once, while C
 * library calls set errno themselves, so callers look in one place for the cause.
 */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "files/platform.h"

namespace zidaza::files {
namespace fs = std::filesystem;

namespace {

// The C library's reading of the system's error codes for files, so that
// the messages name the same causes as on POSIX systems.
int errno_of(DWORD error) {
  // Unlisted codes fall to EINVAL, so a code that needs a clearer message has to be added to a
  // group here.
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

// Call it before anything else that may replace the thread's last error.
void set_errno_from_system() { errno = errno_of(GetLastError()); }

bool is_missing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The status of a path whose query failed with `error`: a missing file is a
// status of its own, any other failure sets errno and gives none.
std::optional<FileStatus> status_after_failure(DWORD error) {
  // Only the two codes of is_missing give a status; ERROR_INVALID_NAME, say, gives an empty result
  // even though its errno is ENOENT too.
  if (is_missing(error)) {
    return FileStatus{};
  }
  errno = errno_of(error);
  return std::nullopt;
}

std::optional<FileId> handle_id(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) == 0) {
    set_errno_from_system();
    return std::nullopt;
  }
  // Widening comes before the shift, which would be undefined on 32 bits: high 2 and low 7 make
  // 0x200000007.
  return FileId{info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Borrowed from the descriptor, which goes on owning it; close_file releases both.
HANDLE descriptor_handle(int descriptor) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// Opens what `path` leads to, following links, only to ask about it.
HANDLE open_to_query(const fs::path& path) {
  // No access rights are requested, only attributes, and all sharing is allowed so that a file in
  // use can still be examined. Directories open only with FILE_FLAG_BACKUP_SEMANTICS.
  return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Symbolic links and junctions lead elsewhere; other reparse points (files
// kept by a cloud service, say) are files of their own.
bool is_link(const fs::path& path) {
  // FindFirstFileW reports the link rather than its target and puts the reparse tag in
  // dwReserved0, which has a meaning only with the reparse attribute. A failed search answers
  // false, leaving the open in file_status to report the cause.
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

std::optional<FileId> descriptor_id(int descriptor) {
  return handle_id(descriptor_handle(descriptor));
}

std::optional<FileStatus> descriptor_status(int descriptor) {
  const HANDLE handle = descriptor_handle(descriptor);
  FileStatus status;
  // Pipes and character devices end here, so measure_descriptor refuses them with ESPIPE.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    status.kind = FileKind::other;
    return status;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) == 0) {
    set_errno_from_system();
    return std::nullopt;
  }
  status.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::directory
                                                                        : FileKind::regular;
  status.id = FileId{info.dwVolumeSerialNumber,
                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  // Other kinds keep a size of 0. The two halves join as for the index: high 1 and low 0 are
  // 4294967296 bytes, just past what 32 bits hold.
  if (status.kind == FileKind::regular) {
    status.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                            info.nFileSizeLow);
  }
  return status;
}

std::int64_t measure_descriptor(int descriptor) {
  const std::optional<FileStatus> status = descriptor_status(descriptor);
  if (!status) {
    return -1;
  }
  // Only a regular file has a length here. The size comes from the file's information, not from a
  // seek, so the read position stays where it was and measuring between reads is harmless.
  if (status->kind == FileKind::regular) {
    return status->size;
  }
  errno = status->kind == FileKind::directory ? EISDIR : ESPIPE;
  return -1;
}

std::int64_t read_some(int descriptor, std::span<unsigned char> buffer) {
  // _read takes an unsigned count and returns an int, so one call asks for at most 1 GiB. A larger
  // buffer comes back partly filled, and the caller loops, as InputFile::read_start does.
  const unsigned chunk =
      buffer.size() > (1U << 30) ? 1U << 30 : static_cast<unsigned>(buffer.size());
  return _read(descriptor, buffer.data(), chunk);
}

std::optional<FileStatus> file_status(const fs::path& path, Links links) {
  FileStatus status;
  // Links must be looked for first, because open_to_query follows them. A reparse point that is no
  // link falls through and is examined like any other file.
  if (links == Links::no_follow) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      return status_after_failure(GetLastError());
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && is_link(path)) {
      status.kind = FileKind::link;
      return status;
    }
  }
  const HANDLE handle = open_to_query(path);
  if (handle == INVALID_HANDLE_VALUE) {
    return status_after_failure(GetLastError());
  }
  // Stays empty only when the file information cannot be read; errno then holds the cause.
  std::optional<FileStatus> result;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    status.kind = FileKind::other;
    result = status;
  } else if (BY_HANDLE_FILE_INFORMATION info{}; GetFileInformationByHandle(handle, &info) != 0) {
    status.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::directory
                                                                          : FileKind::regular;
    status.id =
        FileId{info.dwVolumeSerialNumber,
               (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    if (status.kind == FileKind::regular) {
      status.size = static_cast<std::int64_t>(
          (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    }
    result = status;
  } else {
    set_errno_from_system();
  }
  // Saved so that closing the handle cannot hide the cause set above.
  const int cause = errno;
  CloseHandle(handle);
  errno = cause;
  return result;
}

std::optional<fs::path> read_link(const fs::path& path) {
  // The target itself is opened, so a link that leads to nothing gives an empty result.
  const HANDLE handle = open_to_query(path);
  if (handle == INVALID_HANDLE_VALUE) {
    set_errno_from_system();
    return std::nullopt;
  }
  std::wstring buffer(MAX_PATH, L'\0');
  std::optional<fs::path> result;
  for (;;) {
    // The result means two things: the length without the terminator if the path fits, or the size
    // needed including it if not. For 400 characters the first call returns 401 and the second,
    // with a buffer of 401, returns 400.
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
}

// Text mode would fold line ends and stop at a Ctrl-Z, so the bytes read would fall short of the
// length measured.
int open_for_reading(const fs::path& path) { return _wopen(path.c_str(), _O_RDONLY | _O_BINARY); }

int open_for_writing(const fs::path& path, OpenMode mode) {
  // Binary mode writes newlines unchanged. _O_EXCL refuses a name already in use, and the
  // permissions passed below matter only when a file is created.
  const int flags = _O_WRONLY | _O_BINARY | (mode == OpenMode::create_new ? _O_CREAT | _O_EXCL : 0);
  return _wopen(path.c_str(), flags, _S_IREAD | _S_IWRITE);
}

bool write_whole(int descriptor, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    // Keeps the count within the int that _write returns; the loop sends the rest.
    const unsigned chunk =
        bytes.size() > (1U << 30) ? 1U << 30 : static_cast<unsigned>(bytes.size());
    const int written = _write(descriptor, bytes.data(), chunk);
    if (written < 0) {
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
    // Moves past what was accepted, so a partial write is continued and not repeated.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool copy_owner_and_permissions(int /*descriptor*/, const FileStatus& /*like*/) {
  // A replacing file is created writable, as its target was.
  return true;
}

// _chsize_s returns 0 or an error code, never -1, and fills an extension with zero bytes.
bool truncate_file(int descriptor, std::int64_t size) { return _chsize_s(descriptor, size) == 0; }

bool close_file(int descriptor) { return _close(descriptor) == 0; }

bool replace_file(const fs::path& from, const fs::path& to) {
  // Copying is not allowed as a fallback, so a target on another volume gives EXDEV.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
    set_errno_from_system();
    return false;
  }
  return true;
}

bool remove_file(const fs::path& path) { return _wremove(path.c_str()) == 0; }

std::uint64_t process_id() { return GetCurrentProcessId(); }

void ignore_output_signals() {}

ClosedStreams open_closed_standard_streams() { return {}; }

}  // namespace zidaza::files
