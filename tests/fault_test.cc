// The built program facing faults a user's machine can throw at it: files it
// may not read or write, links, a full disk, a file-size limit, and arguments
// of unusual length or encoding. Every case checks the status, both streams,
// that zq.nes is unchanged, and that no file is left that is not a complete,
// correct image.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/expected_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zidaza::testing {
namespace {

namespace fs = std::filesystem;

// Everything a run with the single argument 42 shows before it writes.
const std::string kBeforeWrite = kStart + kFound +
                                 "\nnumber of args 2\nUsing userdefined seed: 42\n"
                                 "Your seed number is: 42\n";

// The three lines of a failed open, for the error number `error`.
std::string open_error_report(int error) {
  const std::string text = std::strerror(error);
  return "Value of errno: " + std::to_string(error) + "\nError printed by perror: " + text +
         "\nError opening file: " + text + "\n";
}

// Links, devices, file-size limits and POSIX permissions are what these cases
// are about; a Windows build run through a wrapper (wine) has none of them as
// a native build has, so they are tried on native POSIX builds only.
#define SKIP_UNLESS_NATIVE_POSIX()                                                        \
  do {                                                                                    \
    if (std::getenv("ZIDAZA_EXE_WRAPPER") != nullptr) {                                   \
      GTEST_SKIP() << "POSIX links, devices, limits and permissions: native builds only"; \
    }                                                                                     \
  } while (false)

// The permission cases must run as a user whom permissions bind; root
// passes every check.
#define SKIP_UNLESS_UNPRIVILEGED_POSSIBLE()                             \
  do {                                                                  \
    SKIP_UNLESS_NATIVE_POSIX();                                         \
    if (const std::string why = why_not_unprivileged(); !why.empty()) { \
      GTEST_SKIP() << why;                                              \
    }                                                                   \
  } while (false)

void give_to_unprivileged_user(const fs::path& path) {
  ASSERT_EQ(::chown(path.c_str(), UNPRIVILEGED_ID, UNPRIVILEGED_ID), 0)
      << path << ": " << std::strerror(errno);
}

class Faults : public ::testing::Test {
 protected:
  void SetUp() override { write_file(dir_ / "zq.nes", input_); }

  // zq.nes must be byte for byte what the test put there.
  void expect_input_unchanged() {
    EXPECT_EQ(read_file(dir_ / "zq.nes"), input_) << "the input changed";
  }

  TempDir dir_;
  const Bytes input_ = make_image(kExpectedSize, 23);
};

TEST_F(Faults, AnInputTheUserMayNotReadIsReportedAsAFailedOpen) {
  SKIP_UNLESS_UNPRIVILEGED_POSSIBLE();
  fs::permissions(dir_ / "zq.nes", fs::perms::none);
  const RunResult result = run_program({"42"}, dir_.path(), {.user = RunAs::unprivileged});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kStart + kMissingHint);
  EXPECT_EQ(result.err, open_error_report(EACCES));
  EXPECT_EQ(list_dir(dir_.path()), std::vector<std::string>{"zq.nes"});
  expect_input_unchanged();
}

TEST_F(Faults, ADanglingLinkForTheInputIsAMissingInput) {
  SKIP_UNLESS_NATIVE_POSIX();
  fs::remove(dir_ / "zq.nes");
  fs::create_symlink("gone.nes", dir_ / "zq.nes");
  const RunResult result = run_program({"42"}, dir_.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kStart + kMissingHint);
  EXPECT_EQ(result.err, open_error_report(ENOENT));
  EXPECT_EQ(list_dir(dir_.path()), std::vector<std::string>{"zq.nes"});
  EXPECT_TRUE(fs::is_symlink(dir_ / "zq.nes"));
}

TEST_F(Faults, ALinkToAValidImageIsReadThroughAndLeftAlone) {
  SKIP_UNLESS_NATIVE_POSIX();
  fs::create_directory(dir_ / "cartridges");
  fs::rename(dir_ / "zq.nes", dir_ / "cartridges" / "game.nes");
  fs::create_symlink(fs::path("cartridges") / "game.nes", dir_ / "zq.nes");
  const RunResult result = run_program({"42"}, dir_.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kBeforeWrite + "zqr.nes written.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(list_dir(dir_.path()), (std::vector<std::string>{"cartridges", "zq.nes", "zqr.nes"}));
  EXPECT_TRUE(fs::is_symlink(dir_ / "zq.nes"));
  EXPECT_FALSE(fs::is_symlink(dir_ / "zqr.nes"));
  EXPECT_EQ(read_file(dir_ / "cartridges" / "game.nes"), input_) << "the input changed";
  EXPECT_EQ(read_file(dir_ / "zqr.nes"), expected_output(input_, 42));
}

TEST_F(Faults, ADirectoryTheUserMayNotWriteGetsNoOutput) {
  SKIP_UNLESS_UNPRIVILEGED_POSSIBLE();
  // The directory is root's, readable by all and writable by root alone.
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  const RunResult result = run_program({"42"}, dir_.path(), {.user = RunAs::unprivileged});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kBeforeWrite);
  EXPECT_EQ(result.err, open_error_report(EACCES));
  EXPECT_EQ(list_dir(dir_.path()), std::vector<std::string>{"zq.nes"});
  expect_input_unchanged();
}

TEST_F(Faults, AWriteProtectedOutputKeepsItsContent) {
  SKIP_UNLESS_UNPRIVILEGED_POSSIBLE();
  // The user's own directory and file; only the file's mode forbids writing.
  const Bytes old_output(1000, 0x5A);
  write_file(dir_ / "zqr.nes", old_output);
  fs::permissions(dir_ / "zqr.nes",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  give_to_unprivileged_user(dir_.path());
  give_to_unprivileged_user(dir_ / "zq.nes");
  give_to_unprivileged_user(dir_ / "zqr.nes");
  const RunResult result = run_program({"42"}, dir_.path(), {.user = RunAs::unprivileged});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kBeforeWrite);
  EXPECT_EQ(result.err, open_error_report(EACCES));
  EXPECT_EQ(list_dir(dir_.path()), (std::vector<std::string>{"zq.nes", "zqr.nes"}));
  EXPECT_EQ(read_file(dir_ / "zqr.nes"), old_output);
  expect_input_unchanged();
}

TEST_F(Faults, AFullDiskIsReportedAndTheDeviceLeftAlone) {
  SKIP_UNLESS_NATIVE_POSIX();
  fs::create_symlink("/dev/full", dir_ / "zqr.nes");
  const RunResult result = run_program({"42"}, dir_.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kBeforeWrite);
  EXPECT_EQ(result.err, "Error writing file zqr.nes: " + std::string(std::strerror(ENOSPC)) +
                            ". It is not a regular file, so nothing was removed.\n");
  // Nothing was stored, so the user's link is kept and the device untouched.
  EXPECT_EQ(list_dir(dir_.path()), (std::vector<std::string>{"zq.nes", "zqr.nes"}));
  EXPECT_EQ(fs::read_symlink(dir_ / "zqr.nes"), "/dev/full");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  expect_input_unchanged();
}

const std::string kTooLarge = std::strerror(EFBIG);

struct LimitCase {
  const char* name;
  std::uint64_t limit;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

// The limit binds the captured streams too; every limit here leaves room for
// them.
class FileSizeLimit : public Faults, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(FileSizeLimit, AShortWriteLeavesNoImage) {
  SKIP_UNLESS_NATIVE_POSIX();
  const RunResult result = run_program({"42"}, dir_.path(), {.file_size_limit = GetParam().limit});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kBeforeWrite);
  EXPECT_EQ(result.err,
            "Error writing file zqr.nes: " + kTooLarge + ". The incomplete file was removed.\n");
  EXPECT_EQ(list_dir(dir_.path()), std::vector<std::string>{"zq.nes"});
  expect_input_unchanged();
}

INSTANTIATE_TEST_SUITE_P(Faults, FileSizeLimit,
                         ::testing::Values(LimitCase{"one_byte_short", kExpectedSize - 1},
                                           LimitCase{"half_the_image", kExpectedSize / 2},
                                           LimitCase{"one_block", 4096}),
                         [](const ::testing::TestParamInfo<LimitCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_F(Faults, AFileSizeLimitOfExactlyTheImageIsEnough) {
  SKIP_UNLESS_NATIVE_POSIX();
  const RunResult result = run_program({"42"}, dir_.path(), {.file_size_limit = kExpectedSize});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kBeforeWrite + "zqr.nes written.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file(dir_ / "zqr.nes"), expected_output(input_, 42));
}

TEST_F(Faults, AShortWriteThroughALinkRemovesTheBrokenTarget) {
  SKIP_UNLESS_NATIVE_POSIX();
  // The link stays to be written through again; the bytes behind it must go,
  // or a broken image would wait at the target.
  fs::create_directory(dir_ / "flash");
  write_file(dir_ / "flash" / "game.nes", Bytes(10, 1));
  fs::create_symlink(fs::path("flash") / "game.nes", dir_ / "zqr.nes");
  const RunResult result = run_program({"42"}, dir_.path(), {.file_size_limit = 65536});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kBeforeWrite);
  EXPECT_EQ(result.err,
            "Error writing file zqr.nes: " + kTooLarge + ". The incomplete file was removed.\n");
  EXPECT_TRUE(fs::is_empty(dir_ / "flash"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "zqr.nes"));
  expect_input_unchanged();
}

struct ArgumentCase {
  const char* name;
  std::vector<std::string> args;
  // Standard output after the image's lines.
  std::string out;
  std::uint32_t seed;
  std::string output_name;
  // Windows command lines hold at most 32,767 characters.
  bool too_long_for_windows = false;
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

std::vector<ArgumentCase> argument_cases() {
  const std::string blanks_42 = std::string(65534, ' ') + "42";
  const std::string digits(65536, '7');
  return {
      {"blanks_before_the_seed_64_kib",
       {blanks_42},
       "\nnumber of args 2\nUsing userdefined seed: 42\nYour seed number is: 42\n",
       42,
       "zqr.nes",
       true},
      {"digits_64_kib_saturate",
       {digits, "s"},
       "\nnumber of args 3\nUsing userdefined seed: 4294967295\n" + kSaveSeed +
           "Your file will be saved as zqr-1.nes \nYour seed number is: -1\n",
       4294967295U,
       "zqr-1.nes",
       true},
      // Bytes that are no UTF-8 are text like any other: "p\x80" is no
      // option, and the digits before a stray byte are the seed.
      {"not_utf8",
       {"p\x80", "42\xff\xfe", "s"},
       "\nnumber of args 4\nUsing userdefined seed: 0\nUsing userdefined seed: 42\n" + kSaveSeed +
           "Your file will be saved as zqr42.nes \nYour seed number is: 42\n",
       42,
       "zqr42.nes"},
      {"lone_continuation_and_overlong_bytes",
       {"\xc0\xaf", "\x80", "7\xc3"},
       "\nnumber of args 4\nUsing userdefined seed: 0\nUsing userdefined seed: 0\n"
       "Using userdefined seed: 7\nYour seed number is: 7\n",
       7,
       "zqr.nes"},
  };
}

class Arguments : public Faults, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(Arguments, AreReadAsSeedsWithoutFault) {
  const ArgumentCase& c = GetParam();
  if (c.too_long_for_windows && std::getenv("ZIDAZA_EXE_WRAPPER") != nullptr) {
    GTEST_SKIP() << "a Windows command line holds at most 32,767 characters";
  }
  const RunResult result = run_program(c.args, dir_.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, console_text(kStart + kFound + c.out + c.output_name + " written.\n"));
  EXPECT_EQ(result.err, "");
  std::vector<std::string> files = {"zq.nes", c.output_name};
  std::sort(files.begin(), files.end());
  EXPECT_EQ(list_dir(dir_.path()), files);
  EXPECT_EQ(read_file(dir_ / c.output_name), expected_output(input_, c.seed));
  expect_input_unchanged();
}

INSTANTIATE_TEST_SUITE_P(Faults, Arguments, ::testing::ValuesIn(argument_cases()),
                         [](const ::testing::TestParamInfo<ArgumentCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace zidaza::testing
