#include "spoiler/spoiler_files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/image.h"
#include "files/platform.h"
#include "files/replacing.h"

namespace zidaza::spoiler {
namespace {

namespace fs = std::filesystem;

std::string error_text(int cause) { return std::strerror(cause); }

}  // namespace

ImageFile read_image_file(const fs::path& path) {
  ImageFile image;
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (file == nullptr) {
    image.error = error_text(errno);
    return image;
  }
  constexpr auto kHead = static_cast<std::size_t>(core::SMALLEST_IMAGE_SIZE);
  constexpr std::int64_t kCountLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  image.head.reserve(kHead);
  std::array<unsigned char, 65536> chunk{};
  while (image.size < kCountLimit) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
    const std::size_t kept = std::min(got, kHead - image.head.size());
    image.head.insert(image.head.end(), chunk.begin(),
                      chunk.begin() + static_cast<std::ptrdiff_t>(kept));
    image.size += static_cast<std::int64_t>(got);
    if (got < chunk.size()) {
      break;
    }
  }
  if (std::ferror(file) != 0) {
    image.error = error_text(errno);
  }
  std::fclose(file);
  return image;
}

std::string replace_file(const fs::path& path, std::span<const unsigned char> bytes) {
  const std::optional<files::FileStatus> existing =
      files::file_status(path, files::Links::no_follow);
  if (!existing) {
    return error_text(errno);
  }
  if (existing->kind != files::FileKind::missing && existing->kind != files::FileKind::regular) {
    return "it exists and is not a regular file";
  }
  const std::optional<files::TemporaryFile> temporary = files::create_temporary_beside(path);
  if (!temporary) {
    return "cannot create a file beside it: " + error_text(errno);
  }
  const files::ReplaceResult result = files::write_and_replace(
      bytes, *temporary, path, existing->kind == files::FileKind::regular ? &*existing : nullptr);
  return result.done ? "" : error_text(result.cause);
}

}  // namespace zidaza::spoiler
