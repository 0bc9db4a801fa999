/*
 * Reads the spoiler's input files and words the failures of its patch. Both readers take the same
 * path through files::InputFile: open, measure, check the size, then read, each step relying on
 * the one before. System causes become text at once, and the caller puts the file's name in front.
 */
#include "spoiler/spoiler_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/image.h"
#include "files/input_file.h"

namespace zidaza::spoiler {
namespace {

// Copies the text, since a later strerror call may overwrite the buffer it returns.
std::string error_text(int cause) { return std::strerror(cause); }

}  // namespace

core::Result<ImageFile> read_image_file(const std::filesystem::path& path) {
  ImageFile image;
  files::InputFile file;
  if (!file.open(path)) {
    return core::failure(error_text(errno));
  }
  const std::optional<files::FileId> id = file.id();
  // A missing identity is folded into the negative size, so one test covers both failures and *id
  // below is sure to hold a value.
  image.size = id ? file.measure() : -1;
  if (image.size < 0) {
    return core::failure(error_text(errno));
  }
  image.id = *id;
  // Returns success with an empty head; the caller must check the size before it uses the bytes.
  if (!core::is_accepted(core::classify_image_size(image.size))) {
    return image;
  }
  constexpr auto kHead = static_cast<std::int64_t>(core::SMALLEST_IMAGE_SIZE);
  // Takes the smaller of the two lengths, so the buffer is never longer than the file was when
  // measured.
  image.head.resize(static_cast<std::size_t>(std::min(image.size, kHead)));
  const files::ReadResult read = file.read_start(image.head, image.size);
  switch (read.failure) {
    case files::ReadFailure::none:
      break;
    case files::ReadFailure::read:
      return core::failure(error_text(read.cause));
    case files::ReadFailure::ended:
    case files::ReadFailure::changed:
      return core::failure("it changed while it was read (it had " + std::to_string(image.size) +
                           " bytes)");
  }
  return image;
}

core::Result<core::Names> read_names_file(const std::filesystem::path& path) {
  files::InputFile file;
  if (!file.open(path)) {
    return core::failure(error_text(errno));
  }
  const std::int64_t size = file.measure();
  if (size < 0) {
    return core::failure(error_text(errno));
  }
  // Checked before the buffer is made, so the file's length cannot force a huge allocation. The
  // cast is exact, as negative sizes have already returned.
  if (const core::Status accepted = core::check_names_size(static_cast<std::uint64_t>(size));
      !accepted) {
    return core::failure(accepted.error());
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  const files::ReadResult read = file.read_start(bytes, size);
  // Tested before the general failure below, which would hide the system's cause behind the
  // wording for a changed file.
  if (read.failure == files::ReadFailure::read) {
    return core::failure(error_text(read.cause));
  }
  if (!read.ok()) {
    return core::failure("it changed while it was read (it had " + std::to_string(size) +
                         " bytes)");
  }
  return core::read_names({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// Chooses the words in two steps. The first switch settles each failure but WriteFailure::write,
// which goes on to the second to say what the broken write left behind.
std::string write_failure_text(const files::WriteResult& result, const std::string& path) {
  const std::string cause = error_text(result.cause);
  switch (result.failure) {
    case files::WriteFailure::block_device:
      return "it is a block device; nothing was written";
    case files::WriteFailure::rename:
      if (result.left == files::Left::temporary_left) {
        return "the rename was refused (" + cause + "); the complete patch is left as " +
               result.temporary.string();
      }
      // The previous file is mentioned only if there was one.
      return "the rename was refused (" + cause + "), so the complete patch was removed" +
             (result.previous == files::Previous::existed ? " and the previous " + path + " kept"
                                                          : "");
    case files::WriteFailure::write:
      break;
    case files::WriteFailure::open:
    case files::WriteFailure::input:
    case files::WriteFailure::none:
      return cause + "; nothing was written";
  }
  switch (result.left) {
    case files::Left::temporary_left:
      return cause + "; its unfinished file " + result.temporary.string() + " is left";
    case files::Left::emptied_in_place:
      return cause + "; it had to be written in place, so it is left empty";
    case files::Left::part_in_place:
      return cause + "; it had to be written in place, and may hold part of the patch";
    case files::Left::not_regular:
      return cause + "; it is not a regular file, so what reached it stays there";
    case files::Left::temporary_removed:
    case files::Left::nothing:
      // Nothing remains of the write in these cases, so they share the closing text below.
      break;
  }
  return cause + "; nothing was written";
}

}  // namespace zidaza::spoiler
