// A fresh temporary directory for one test, removed when the test passed and
// kept, with its path printed, when it failed.
#ifndef ZIDAZA_TESTS_SUPPORT_TEMP_DIR_H
#define ZIDAZA_TESTS_SUPPORT_TEMP_DIR_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zidaza::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

using Bytes = std::vector<unsigned char>;

// Returns `size` bytes that differ from one offset to the next, so that a
// misplaced or shifted byte shows.
Bytes make_image(std::size_t size, std::uint32_t salt = 0);

// Writes `bytes` to `path`, replacing it; fails the test on error.
void write_file(const std::filesystem::path& path, const Bytes& bytes);

// Returns the whole content of `path`; fails the test on error.
Bytes read_file(const std::filesystem::path& path);

// Returns the names of the entries of `dir`, sorted.
std::vector<std::string> list_dir(const std::filesystem::path& dir);

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_TEMP_DIR_H
