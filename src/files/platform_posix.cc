#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "files/platform.h"

namespace zidaza::files {
namespace fs = std::filesystem;

namespace {

FileStatus status_of(const struct stat& info) {
  FileStatus status;
  if (S_ISREG(info.st_mode)) {
    status.kind = FileKind::regular;
    status.size = static_cast<std::int64_t>(info.st_size);
  } else if (S_ISDIR(info.st_mode)) {
    status.kind = FileKind::directory;
  } else if (S_ISLNK(info.st_mode)) {
    status.kind = FileKind::link;
  } else if (S_ISFIFO(info.st_mode)) {
    status.kind = FileKind::fifo;
  } else if (S_ISBLK(info.st_mode)) {
    status.kind = FileKind::block_device;
  } else {
    status.kind = FileKind::other;
  }
  status.id =
      FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  status.permissions = static_cast<std::uint32_t>(info.st_mode) & 07777U;
  status.owner = static_cast<std::uint32_t>(info.st_uid);
  status.group = static_cast<std::uint32_t>(info.st_gid);
  return status;
}

}  // namespace

std::optional<FileId> descriptor_id(int descriptor) {
  const std::optional<FileStatus> status = descriptor_status(descriptor);
  if (!status) {
    return std::nullopt;
  }
  return status->id;
}

std::optional<FileStatus> descriptor_status(int descriptor) {
  struct stat info {};
  if (fstat(descriptor, &info) != 0) {
    return std::nullopt;
  }
  return status_of(info);
}

std::int64_t measure_descriptor(int descriptor) {
  const std::optional<FileStatus> status = descriptor_status(descriptor);
  if (!status) {
    return -1;
  }
  switch (status->kind) {
    case FileKind::regular:
      return status->size;
    case FileKind::block_device: {
      // A device's capacity is where a seek to its end lands.
      const off_t end = lseek(descriptor, 0, SEEK_END);
      if (end < 0 || lseek(descriptor, 0, SEEK_SET) != 0) {
        return -1;
      }
      return static_cast<std::int64_t>(end);
    }
    case FileKind::directory:
      errno = EISDIR;
      return -1;
    case FileKind::missing:
    case FileKind::link:
    case FileKind::fifo:
    case FileKind::other:
      break;
  }
  // A seek on a character device "succeeds" at 0 whatever it would give.
  errno = ESPIPE;
  return -1;
}

std::int64_t read_some(int descriptor, std::span<unsigned char> buffer) {
  for (;;) {
    const ssize_t got = read(descriptor, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    return static_cast<std::int64_t>(got);
  }
}

std::optional<FileStatus> file_status(const fs::path& path, Links links) {
  struct stat info {};
  const int result =
      links == Links::follow ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
  if (result != 0) {
    if (errno == ENOENT) {
      return FileStatus{};
    }
    return std::nullopt;
  }
  return status_of(info);
}

std::optional<fs::path> read_link(const fs::path& path) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
      return std::nullopt;
    }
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
}

int open_for_reading(const fs::path& path) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer forever;
  // a regular file or a device reads the same either way.
  return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

int open_for_writing(const fs::path& path, OpenMode mode) {
  switch (mode) {
    case OpenMode::create_new:
      // The mode that fopen gives a new file; the umask takes its share.
      return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    case OpenMode::existing:
      break;
  }
  const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    return -1;
  }
  // Once a reader is there, a full pipe should make the write wait, not
  // fail with EAGAIN.
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int cause = errno;
    close(descriptor);
    errno = cause;
    return -1;
  }
  return descriptor;
}

bool write_whole(int descriptor, std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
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
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool copy_owner_and_permissions(int descriptor, const FileStatus& like) {
  // Only root may give a file away; anyone else keeps the new file. The
  // owner goes first, as a change of owner clears the set-id bits.
  if (fchown(descriptor, static_cast<uid_t>(like.owner), static_cast<gid_t>(like.group)) != 0) {
    // Not allowed: the new file stays the running user's.
  }
  return fchmod(descriptor, static_cast<mode_t>(like.permissions)) == 0;
}

bool truncate_file(int descriptor, std::int64_t size) {
  return ftruncate(descriptor, static_cast<off_t>(size)) == 0;
}

bool close_file(int descriptor) { return close(descriptor) == 0; }

bool replace_file(const fs::path& from, const fs::path& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool remove_file(const fs::path& path) { return unlink(path.c_str()) == 0; }

std::uint64_t process_id() { return static_cast<std::uint64_t>(getpid()); }

void ignore_output_signals() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

ClosedStreams open_closed_standard_streams() {
  ClosedStreams closed;
  bool* const flags[] = {&closed.input, &closed.output, &closed.error};
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) {
      continue;
    }
    *flags[descriptor] = true;
    // open takes the lowest free descriptor, which is this one, as the
    // lower ones are open by now.
    const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != descriptor) {
      dup2(opened, descriptor);
      close(opened);
    }
  }
  return closed;
}

}  // namespace zidaza::files
