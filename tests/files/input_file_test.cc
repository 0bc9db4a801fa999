#include "files/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace zidaza::files {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::TempDir;
using testing::write_file;

// The whole file, a start of it, and each of the ways a read stops.
TEST(InputFile, ReadsTheStartAndChecksTheLength) {
  TempDir dir;
  const Bytes bytes = testing::make_image(1000, 3);
  write_file(dir / "f", bytes);
  for (const std::size_t taken : {std::size_t{1000}, std::size_t{10}}) {
    InputFile file;
    ASSERT_TRUE(file.open(dir / "f"));
    ASSERT_EQ(file.measure(), 1000);
    Bytes start(taken);
    const ReadResult read = file.read_start(start, 1000);
    EXPECT_TRUE(read.ok()) << taken;
    EXPECT_EQ(read.read, taken);
    EXPECT_EQ(start, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken)));
  }
}

struct ChangeCase {
  const char* name;
  std::size_t taken;
  // The file's length once measured; it is 1000 when read.
  std::int64_t measured;
  ReadFailure failure;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangedInput : public ::testing::TestWithParam<ChangeCase> {};

// The length measured is compared with what the read finds: one byte past
// the end must be the end, and a start must come from a file that still has
// its length.
TEST_P(ChangedInput, IsRefused) {
  const ChangeCase& c = GetParam();
  TempDir dir;
  write_file(dir / "f", Bytes(1000, 9));
  InputFile file;
  ASSERT_TRUE(file.open(dir / "f"));
  Bytes start(c.taken);
  EXPECT_EQ(file.read_start(start, c.measured).failure, c.failure);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChangedInput,
    ::testing::Values(ChangeCase{"grew_whole_read", 999, 999, ReadFailure::changed},
                      ChangeCase{"shrank_whole_read", 1001, 1001, ReadFailure::ended},
                      ChangeCase{"grew_start_read", 10, 999, ReadFailure::changed},
                      ChangeCase{"shrank_start_read", 10, 1001, ReadFailure::ended}),
    [](const ::testing::TestParamInfo<ChangeCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(InputFile, NoLengthToMeasure) {
  TempDir dir;
  fs::create_directory(dir / "d");
  ASSERT_EQ(::mkfifo((dir / "p").c_str(), 0600), 0);
  for (const auto& [path, cause] : {std::pair{dir / "d", EISDIR}, std::pair{dir / "p", ESPIPE},
                                    std::pair{fs::path("/dev/zero"), ESPIPE}}) {
    InputFile file;
    // A FIFO with no writer opens at once.
    ASSERT_TRUE(file.open(path)) << path;
    errno = 0;
    EXPECT_EQ(file.measure(), -1) << path;
    EXPECT_EQ(errno, cause) << path;
  }
}

}  // namespace
}  // namespace zidaza::files
