#include "files/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <utility>

namespace zidaza::files {
namespace {

namespace fs = std::filesystem;

// Names tried in order before random ones: a killed run of an earlier
// process with the same id is all that can take the first few.
constexpr int kCountedNames = 16;

// Random names tried after the counted ones; each is taken only if someone
// made it on purpose, so running out of them is out of reach.
constexpr int kRandomNames = 1 << 16;

// The temporary name keeps at most this much of the target's name, so that
// it stays within the file systems' limit of 255 bytes.
constexpr std::size_t kLongestKeptName = 200;

struct Temporary {
  fs::path path;
  int descriptor = -1;
};

// Creates, open for writing, a file of a name no other file has:
// "<target's name>.zidaza-<process id>-<number>.tmp" in the target's
// directory, made only if no file of that name exists (the number counts up,
// then is drawn at random, past names left behind). Returns nothing, with
// errno set, when none can be made for another cause than a name taken.
std::optional<Temporary> create_temporary_beside(const fs::path& target) {
  fs::path::string_type kept = target.filename().native();
  if (kept.size() > kLongestKeptName) {
    kept.resize(kLongestKeptName);
  }
  const std::string tag = ".zidaza-" + std::to_string(process_id()) + "-";
  std::optional<std::mt19937_64> draws;
  for (int attempt = 0; attempt < kCountedNames + kRandomNames; ++attempt) {
    std::uint64_t number = static_cast<std::uint64_t>(attempt);
    if (attempt >= kCountedNames) {
      if (!draws) {
        std::random_device entropy;
        draws.emplace((std::uint64_t{entropy()} << 32) ^ entropy());
      }
      number = (*draws)();
    }
    fs::path name(kept);
    name += tag + std::to_string(number) + ".tmp";
    fs::path path = target.parent_path() / name;
    const int descriptor = open_for_writing(path, OpenMode::create_new);
    if (descriptor >= 0) {
      return Temporary{std::move(path), descriptor};
    }
    if (errno != EEXIST) {
      return std::nullopt;
    }
  }
  errno = EEXIST;
  return std::nullopt;
}

WriteResult failed(WriteFailure failure, int cause) {
  WriteResult result;
  result.failure = failure;
  result.cause = cause;
  return result;
}

bool is_input(const FileId& id, std::span<const FileId> inputs) {
  return std::find(inputs.begin(), inputs.end(), id) != inputs.end();
}

}  // namespace

std::optional<fs::path> final_target(const fs::path& name) {
  fs::path path = name;
  for (int links = 0;; ++links) {
    const std::optional<FileStatus> status = file_status(path, Links::no_follow);
    if (!status) {
      return std::nullopt;
    }
    if (status->kind != FileKind::link) {
      return path;
    }
    if (links == kMostLinks) {
      errno = ELOOP;
      return std::nullopt;
    }
    const std::optional<fs::path> target = read_link(path);
    if (!target) {
      return std::nullopt;
    }
    path = target->is_absolute() ? *target : path.parent_path() / *target;
  }
}

ReplacingFile::ReplacingFile(fs::path name) : name_(std::move(name)) {}

ReplacingFile::~ReplacingFile() {
  if (descriptor_ >= 0) {
    close_file(descriptor_);
  }
  if (method_ == Method::temporary || method_ == Method::written) {
    remove_file(temporary_);
  }
}

WriteResult ReplacingFile::settle(std::span<const FileId> inputs) {
  const std::optional<FileStatus> found = file_status(name_, Links::follow);
  if (!found) {
    return failed(WriteFailure::open, errno);
  }
  if (found->kind == FileKind::missing) {
    const std::optional<fs::path> target = final_target(name_);
    if (!target) {
      return failed(WriteFailure::open, errno);
    }
    return use_temporary_beside(*target) ? WriteResult{} : failed(WriteFailure::open, errno);
  }
  if (is_input(found->id, inputs)) {
    return failed(WriteFailure::input, 0);
  }
  if (found->kind == FileKind::block_device) {
    return failed(WriteFailure::block_device, 0);
  }
  // The user must be allowed to write the file itself: that the directory
  // would let it be replaced is not enough. A directory or socket fails to
  // open here.
  descriptor_ = open_for_writing(name_, OpenMode::existing);
  if (descriptor_ < 0) {
    return failed(WriteFailure::open, errno);
  }
  // The open file is what counts, should the name have changed meanwhile.
  const std::optional<FileStatus> opened = descriptor_status(descriptor_);
  const WriteFailure refusal = !opened                                  ? WriteFailure::open
                               : is_input(opened->id, inputs)           ? WriteFailure::input
                               : opened->kind == FileKind::block_device ? WriteFailure::block_device
                                                                        : WriteFailure::none;
  if (refusal != WriteFailure::none) {
    const int cause = errno;
    close_file(descriptor_);
    descriptor_ = -1;
    return failed(refusal, refusal == WriteFailure::open ? cause : 0);
  }
  if (opened->kind != FileKind::regular) {
    // A device or FIFO keeps no file, so there is nothing to replace: it is
    // written as it is.
    method_ = Method::direct;
    return {};
  }
  previous_ = Previous::existed;
  replaced_ = *opened;
  // The final target's path must name a place for a file: a link of /proc
  // to a file without a path, say, names none. (Another run may have put a
  // new file there since the open, or removed it; the new bytes take the
  // place all the same.)
  const std::optional<fs::path> target = final_target(name_);
  if (target) {
    const std::optional<FileStatus> at_target = file_status(*target, Links::follow);
    // A temporary file takes the place of the open file, which only said
    // that the user may write the target.
    const int opened_file = descriptor_;
    if (at_target &&
        (at_target->kind == FileKind::regular || at_target->kind == FileKind::missing) &&
        use_temporary_beside(*target)) {
      close_file(opened_file);
      return {};
    }
  }
  // No temporary file can be made beside it: the open file is written in
  // place.
  method_ = Method::in_place;
  return {};
}

bool ReplacingFile::use_temporary_beside(const fs::path& target) {
  std::optional<Temporary> temporary = create_temporary_beside(target);
  if (!temporary) {
    return false;
  }
  target_ = target;
  temporary_ = std::move(temporary->path);
  descriptor_ = temporary->descriptor;
  method_ = Method::temporary;
  return true;
}

WriteResult ReplacingFile::commit(std::span<const unsigned char> bytes) {
  const WriteResult written = write(bytes);
  return written.ok() ? put_in_place() : written;
}

WriteResult ReplacingFile::write(std::span<const unsigned char> bytes) {
  switch (method_) {
    case Method::temporary:
      return write_temporary(bytes);
    case Method::in_place:
      return commit_in_place(bytes);
    case Method::direct:
      return commit_direct(bytes);
    case Method::unsettled:
    case Method::written:
    case Method::finished:
      break;
  }
  return failed(WriteFailure::open, EBADF);
}

WriteResult ReplacingFile::write_temporary(std::span<const unsigned char> bytes) {
  WriteResult result;
  result.previous = previous_;
  bool done = (previous_ == Previous::none || copy_owner_and_permissions(descriptor_, replaced_)) &&
              write_whole(descriptor_, bytes);
  result.cause = errno;
  if (!close_file(descriptor_) && done) {
    done = false;
    result.cause = errno;
  }
  descriptor_ = -1;
  if (done) {
    method_ = Method::written;
    result.cause = 0;
    return result;
  }
  result.failure = WriteFailure::write;
  return remove_temporary(result);
}

WriteResult ReplacingFile::put_in_place() {
  if (method_ == Method::finished) {
    // Written in place or to a device: the bytes are where they go.
    return {};
  }
  if (method_ != Method::written) {
    return failed(WriteFailure::open, EBADF);
  }
  if (replace_file(temporary_, target_)) {
    method_ = Method::finished;
    return {};
  }
  WriteResult result = failed(WriteFailure::rename, errno);
  result.previous = previous_;
  return remove_temporary(result);
}

WriteResult ReplacingFile::remove_temporary(WriteResult result) {
  method_ = Method::finished;
  if (remove_file(temporary_)) {
    result.left = Left::temporary_removed;
  } else {
    result.left = Left::temporary_left;
    result.temporary = temporary_;
  }
  return result;
}

bool ReplacingFile::close_after(bool done, int& cause) {
  if (!close_file(descriptor_) && done) {
    done = false;
    cause = errno;
  }
  descriptor_ = -1;
  method_ = Method::finished;
  return done;
}

WriteResult ReplacingFile::commit_in_place(std::span<const unsigned char> bytes) {
  // Emptied first: a kill during the write then leaves the first part of
  // the new bytes, shorter than the whole, never the new bytes followed by
  // the old file's tail.
  const bool done = truncate_file(descriptor_, 0) && write_whole(descriptor_, bytes);
  int cause = errno;
  const bool emptied = !done && truncate_file(descriptor_, 0);
  if (close_after(done, cause)) {
    return {};
  }
  WriteResult result = failed(WriteFailure::write, cause);
  result.previous = Previous::existed;
  result.left = emptied ? Left::emptied_in_place : Left::part_in_place;
  return result;
}

WriteResult ReplacingFile::commit_direct(std::span<const unsigned char> bytes) {
  const bool done = write_whole(descriptor_, bytes);
  int cause = errno;
  if (close_after(done, cause)) {
    return {};
  }
  WriteResult result = failed(WriteFailure::write, cause);
  result.left = Left::not_regular;
  return result;
}

}  // namespace zidaza::files
