#include "spoiler/spoiler_files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <system_error>

#include "core/image.h"

namespace zidaza::spoiler {
namespace {

namespace fs = std::filesystem;

std::string error_text(int cause) { return std::strerror(cause); }

// Opens a file of a new name beside `path` for writing, never one that
// exists; sets `temp` to its name. Returns null with errno set on failure.
std::FILE* open_new_beside(const fs::path& path, fs::path& temp) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string name =
        "." + path.filename().string() + "." + std::to_string(entropy() % 1000000000U) + ".tmp";
    temp = path.parent_path() / name;
    // "x": fails when the name exists, so two runs at once never share one.
    std::FILE* file = std::fopen(temp.string().c_str(), "wbx");
    if (file != nullptr || errno != EEXIST) {
      return file;
    }
  }
  return nullptr;
}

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
  std::error_code status_error;
  const fs::file_status status = fs::symlink_status(path, status_error);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    return "it exists and is not a regular file";
  }
  fs::path temp;
  std::FILE* file = open_new_beside(path, temp);
  if (file == nullptr) {
    return "cannot create a file beside it: " + error_text(errno);
  }
  const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::string failure;
  if (written != bytes.size() || std::fflush(file) != 0) {
    failure = error_text(errno);
  }
  if (std::fclose(file) != 0 && failure.empty()) {
    failure = error_text(errno);
  }
  if (failure.empty()) {
    std::error_code rename_error;
    fs::rename(temp, path, rename_error);
    if (!rename_error) {
      return "";
    }
    failure = rename_error.message();
  }
  std::error_code ignored;
  fs::remove(temp, ignored);
  return failure;
}

}  // namespace zidaza::spoiler
