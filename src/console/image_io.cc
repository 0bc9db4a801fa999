#include "console/image_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "console/platform.h"
#include "core/image.h"

namespace zidaza::console {
namespace {

constexpr const char* kInputName = "zq.nes";

enum class Removal { removed, not_a_file, left };

// Removes the broken image that a failed write through `output_name` left.
// Through a symbolic link the bytes went into the link's target, so the
// target is what must go; the link itself stays. A device or pipe (a link to
// /dev/full, say) keeps nothing and must never be removed.
Removal remove_incomplete(const char* output_name) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path target = fs::canonical(output_name, error);
  if (error) {
    return std::remove(output_name) == 0 ? Removal::removed : Removal::left;
  }
  if (!fs::is_regular_file(target, error)) {
    return error ? Removal::left : Removal::not_a_file;
  }
  return fs::remove(target, error) ? Removal::removed : Removal::left;
}

const char* removal_text(Removal removal) {
  switch (removal) {
    case Removal::removed:
      return "The incomplete file was removed.";
    case Removal::not_a_file:
      return "It is not a regular file, so nothing was removed.";
    case Removal::left:
      break;
  }
  return "The incomplete file is left.";
}

}  // namespace

void report_open_error() {
  // Standard output is buffered; flushing it before every error message keeps
  // a terminal showing the messages in the order they were made.
  std::fflush(stdout);
  const int saved_errno = errno;
  std::fprintf(stderr, "Value of errno: %d\n", errno);
  std::perror("Error printed by perror");
  std::fprintf(stderr, "Error opening file: %s\n", std::strerror(saved_errno));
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

bool write_image(std::span<const unsigned char> image, const char* output_name) {
  std::FILE* file = std::fopen(output_name, "wb");
  if (file == nullptr) {
    report_open_error();
    return false;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  const std::size_t written = std::fwrite(image.data(), 1, image.size(), file);
  bool complete = written == image.size();
  int cause = errno;
  if (complete && std::fflush(file) != 0) {
    complete = false;
    cause = errno;
  }
  if (std::fclose(file) != 0 && complete) {
    complete = false;
    cause = errno;
  }
  if (!complete) {
    // An incomplete image must not be left to be mistaken for a good one.
    const Removal removal = remove_incomplete(output_name);
    std::fflush(stdout);
    std::fprintf(stderr, "Error writing file %s: %s. %s\n", output_name, std::strerror(cause),
                 removal_text(removal));
    return false;
  }
  std::printf("%s written.\n", output_name);
  return true;
}

}  // namespace zidaza::console
