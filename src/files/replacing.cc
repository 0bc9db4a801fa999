#include "files/replacing.h"

#include <cerrno>
#include <string>

namespace zidaza::files {
namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one path before it gives up.
constexpr int kMostLinks = 40;

// Tries at temporary names before giving up; only names left behind by
// killed runs of an earlier process with the same id can be in the way.
constexpr int kTemporaryNameTries = 100;

// The temporary name keeps at most this much of the target's name, so that
// it stays within the file systems' limit of 255 bytes.
constexpr std::size_t kLongestKeptName = 200;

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

std::optional<TemporaryFile> create_temporary_beside(const fs::path& target) {
  fs::path::string_type kept = target.filename().native();
  if (kept.size() > kLongestKeptName) {
    kept.resize(kLongestKeptName);
  }
  const std::string tag = ".zidaza-" + std::to_string(process_id()) + "-";
  for (int count = 0; count < kTemporaryNameTries; ++count) {
    fs::path name(kept);
    name += tag + std::to_string(count) + ".tmp";
    fs::path path = target.parent_path() / name;
    const int descriptor = open_for_writing(path, OpenMode::create_new);
    if (descriptor >= 0) {
      return TemporaryFile{std::move(path), descriptor};
    }
    if (errno != EEXIST) {
      return std::nullopt;
    }
  }
  errno = EEXIST;
  return std::nullopt;
}

ReplaceResult write_and_replace(std::span<const unsigned char> bytes,
                                const TemporaryFile& temporary, const fs::path& target,
                                const FileStatus* replaced) {
  ReplaceResult result;
  result.done =
      (replaced == nullptr || copy_owner_and_permissions(temporary.descriptor, *replaced)) &&
      write_whole(temporary.descriptor, bytes);
  result.cause = errno;
  if (!close_file(temporary.descriptor) && result.done) {
    result.done = false;
    result.cause = errno;
  }
  if (result.done && !replace_file(temporary.path, target)) {
    result.done = false;
    result.cause = errno;
  }
  if (!result.done) {
    result.temporary_removed = remove_file(temporary.path);
  }
  return result;
}

}  // namespace zidaza::files
