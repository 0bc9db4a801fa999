#include "console/image_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "core/image.h"
#include "files/platform.h"
#include "files/replacing.h"

namespace zidaza::console {

// The file operations of the front ends with files are this file's vocabulary.
using namespace files;

namespace {

constexpr const char* kInputName = "zq.nes";

namespace fs = std::filesystem;

void report_open_error_of(int cause) {
  errno = cause;
  report_open_error();
}

void report_write_error(const char* output_name, int cause, const std::string& outcome) {
  std::fflush(stdout);
  std::fprintf(stderr, "Error writing file %s: %s. %s\n", output_name, std::strerror(cause),
               outcome.c_str());
}

void refuse_input(const char* output_name) {
  std::fflush(stdout);
  std::fprintf(stderr,
               "%s leads to zq.nes itself, and zq.nes is never overwritten. Nothing "
               "written.\n",
               output_name);
}

// Writes the image through the temporary file into the place of `target`
// (see write_and_replace) and says how that went.
bool write_through_temporary(std::span<const unsigned char> image, const TemporaryFile& temporary,
                             const fs::path& target, const FileStatus* replaced,
                             const char* output_name) {
  const ReplaceResult result = write_and_replace(image, temporary, target, replaced);
  if (result.done) {
    std::printf("%s written.\n", output_name);
    return true;
  }
  const std::string kept = replaced != nullptr ? std::string(output_name) : std::string();
  std::string outcome;
  if (result.temporary_removed) {
    outcome = kept.empty()
                  ? "The incomplete file was removed."
                  : "The incomplete file was removed, and the previous " + kept + " was kept.";
  } else {
    outcome = "The incomplete file " + temporary.path.string() + " is left" +
              (kept.empty() ? std::string(".") : ", and the previous " + kept + " was kept.");
  }
  report_write_error(output_name, result.cause, outcome);
  return false;
}

// Overwrites the open file `descriptor` with the image, for a file beside
// which no temporary file can be made. The previous content is lost once the
// first byte is written; a failed write empties the file, so that no part
// of an image is left to be taken for a whole one.
bool write_in_place(std::span<const unsigned char> image, int descriptor, const char* output_name) {
  bool done = write_whole(descriptor, image) &&
              truncate_file(descriptor, static_cast<std::int64_t>(image.size()));
  int cause = errno;
  const bool emptied = !done && truncate_file(descriptor, 0);
  if (!close_file(descriptor) && done) {
    done = false;
    cause = errno;
  }
  if (done) {
    std::printf("%s written.\n", output_name);
    return true;
  }
  report_write_error(output_name, cause,
                     emptied ? "It had to be written in place, so the previous file could not "
                               "be kept: it is left empty."
                             : "It had to be written in place, so the previous file could not "
                               "be kept: it may hold part of an image.");
  return false;
}

// A device, FIFO or socket keeps no file, so there is nothing to replace or
// remove: it is written as it is. A directory fails to open.
bool write_directly(std::span<const unsigned char> image, const fs::path& name,
                    const char* output_name) {
  const int descriptor = open_for_writing(name, OpenMode::existing);
  if (descriptor < 0) {
    report_open_error();
    return false;
  }
  bool done = write_whole(descriptor, image);
  int cause = errno;
  if (!close_file(descriptor) && done) {
    done = false;
    cause = errno;
  }
  if (!done) {
    report_write_error(output_name, cause, "It is not a regular file, so nothing was removed.");
    return false;
  }
  std::printf("%s written.\n", output_name);
  return true;
}

bool write_new(std::span<const unsigned char> image, const fs::path& name,
               const char* output_name) {
  const std::optional<fs::path> target = final_target(name);
  if (!target) {
    report_open_error();
    return false;
  }
  const std::optional<TemporaryFile> temporary = create_temporary_beside(*target);
  if (!temporary) {
    report_open_error();
    return false;
  }
  return write_through_temporary(image, *temporary, *target, nullptr, output_name);
}

bool replace_existing(std::span<const unsigned char> image, const FileStatus& existing,
                      const FileId& input, const fs::path& name, const char* output_name) {
  // The user must be allowed to write the file itself: that the directory
  // would let it be replaced is not enough.
  const int descriptor = open_for_writing(name, OpenMode::existing);
  if (descriptor < 0) {
    report_open_error();
    return false;
  }
  // The open file is what counts, should the name have changed meanwhile.
  const std::optional<FileId> opened = descriptor_id(descriptor);
  if (!opened || *opened == input) {
    const int cause = errno;
    close_file(descriptor);
    if (opened) {
      refuse_input(output_name);
    } else {
      report_open_error_of(cause);
    }
    return false;
  }
  // The final target's path must name a place for a file: a link of /proc
  // to a file without a path, say, names none. (Another run may have put a
  // new file there since the open, or removed it; the new image takes the
  // place all the same.)
  std::optional<TemporaryFile> temporary;
  const std::optional<fs::path> target = final_target(name);
  if (target) {
    const std::optional<FileStatus> at_target = file_status(*target, Links::follow);
    if (at_target &&
        (at_target->kind == FileKind::regular || at_target->kind == FileKind::missing)) {
      temporary = create_temporary_beside(*target);
    }
  }
  if (!temporary) {
    return write_in_place(image, descriptor, output_name);
  }
  close_file(descriptor);
  return write_through_temporary(image, *temporary, *target, &existing, output_name);
}

}  // namespace

void report_open_error() {
  // The cause first: the flush below fails, and sets errno, when standard
  // output is closed or full.
  const int cause = errno;
  // Standard output is buffered; flushing it before every error message keeps
  // a terminal showing the messages in the order they were made.
  std::fflush(stdout);
  std::fprintf(stderr, "Value of errno: %d\n", cause);
  errno = cause;
  std::perror("Error printed by perror");
  std::fprintf(stderr, "Error opening file: %s\n", std::strerror(cause));
}

std::optional<Image> read_image() {
  std::FILE* file = std::fopen(kInputName, "rb");
  if (file == nullptr) {
    report_open_error();
    std::fputs(
        "\n zq.nes is required to be in same directory.\n Then zqr.nes is created. Will be "
        "overwritten if exists.",
        stdout);
    return std::nullopt;
  }
  // The image moves in one transfer each way; a stream buffer would only
  // split it into more system calls.
  std::setvbuf(file, nullptr, _IONBF, 0);

  // The output must never lead back to this file.
  const std::optional<FileId> source = stream_id(file);
  if (!source) {
    const int cause = errno;
    std::fclose(file);
    std::fflush(stdout);
    std::fprintf(stderr, "Cannot examine zq.nes: %s. Nothing written.\n", std::strerror(cause));
    return std::nullopt;
  }

  const std::int64_t measured = measure_stream(file);
  if (measured < 0) {
    const int cause = errno;
    std::fclose(file);
    std::fflush(stdout);
    std::fprintf(stderr, "Cannot measure the size of zq.nes: %s. Nothing written.\n",
                 std::strerror(cause));
    return std::nullopt;
  }
  const core::ImageSize kind = core::classify_image_size(measured);
  if (kind == core::ImageSize::too_large) {
    std::fclose(file);
    std::fflush(stdout);
    std::fprintf(stderr,
                 "zq.nes has %lld bytes, far too large to be the expected cartridge image "
                 "of %d bytes. Nothing written.\n",
                 static_cast<long long>(measured), core::EXPECTED_IMAGE_SIZE);
    return std::nullopt;
  }
  const auto size = static_cast<std::int32_t>(measured);

  std::printf("Filesize: %d bytes.\n", size);
  if (kind == core::ImageSize::expected) {
    std::puts("Found the original zq.nes");
  } else {
    std::fputs(
        "zq.nes is required to be in same directory.\n Then zqr.nes is created and will be "
        "overwritten if it exists.",
        stdout);
  }

  // The size warning leaves standard output in the middle of a line.
  const char* line_break = kind == core::ImageSize::expected ? "" : "\n";

  if (kind == core::ImageSize::too_small) {
    std::fclose(file);
    std::fflush(stdout);
    std::fprintf(stderr,
                 "%szq.nes is too small to be the expected cartridge image: it has %d bytes, "
                 "and it must have more than %d to hold every item location (the expected "
                 "image has %d). Nothing written.\n",
                 line_break, size, core::SMALLEST_IMAGE_SIZE - 1, core::EXPECTED_IMAGE_SIZE);
    return std::nullopt;
  }

  Image image;
  image.size = size;
  image.source = *source;
  const auto length = static_cast<std::size_t>(size);
  image.bytes.reset(new (std::nothrow) unsigned char[length]);
  if (!image.bytes) {
    std::fclose(file);
    std::fflush(stdout);
    std::fprintf(stderr, "%sNot enough memory to read zq.nes (%d bytes). Nothing written.\n",
                 line_break, size);
    return std::nullopt;
  }

  std::rewind(file);
  const std::size_t read = std::fread(image.bytes.get(), 1, static_cast<std::size_t>(size), file);
  const bool read_failed = std::ferror(file) != 0;
  const int cause = errno;
  std::fclose(file);
  if (read != static_cast<std::size_t>(size)) {
    // Writing on would store a corrupted image under the output name.
    std::puts("error reading file to buffer.");
    std::fflush(stdout);
    if (read_failed) {
      std::fprintf(stderr, "Error reading zq.nes: %s. Nothing written.\n", std::strerror(cause));
    } else {
      std::fprintf(stderr, "zq.nes ended after %zu of %d bytes. Nothing written.\n", read, size);
    }
    return std::nullopt;
  }
  return image;
}

bool write_image(std::span<const unsigned char> image, const FileId& input,
                 const char* output_name) {
  ignore_file_size_signal();
  const fs::path name(output_name);
  const std::optional<FileStatus> found = file_status(name, Links::follow);
  if (!found) {
    report_open_error();
    return false;
  }
  if (found->kind != FileKind::missing && found->id == input) {
    refuse_input(output_name);
    return false;
  }
  switch (found->kind) {
    case FileKind::missing:
      return write_new(image, name, output_name);
    case FileKind::regular:
      return replace_existing(image, *found, input, name, output_name);
    case FileKind::directory:
    case FileKind::link:
    case FileKind::other:
      break;
  }
  return write_directly(image, name, output_name);
}

}  // namespace zidaza::console
