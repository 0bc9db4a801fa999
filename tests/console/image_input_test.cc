// The built program reading images that a test cannot hold in memory or
// that the system fails to deliver: sparse files at and beyond the largest
// size a signed 32-bit count holds, and reads that come up short or fail,
// made to fail for real by strace injecting the fault into the read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/expected_run.h"
#include "support/process_state.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zidaza::testing {
namespace {

namespace fs = std::filesystem;

// What is on disk for a file: its size and the blocks it holds, so that a
// sparse input too large to compare shows any byte written into it.
struct Extent {
  std::uintmax_t size = 0;
  std::uintmax_t blocks = 0;
  bool operator==(const Extent&) const = default;
};

Extent extent_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path << ": " << std::strerror(errno);
  return {static_cast<std::uintmax_t>(info.st_size), static_cast<std::uintmax_t>(info.st_blocks)};
}

std::string too_large(std::uint64_t size) {
  return "zq.nes has " + std::to_string(size) +
         " bytes, far too large to be the expected cartridge image of 131088 bytes. Nothing "
         "written.\n";
}

struct SparseCase {
  const char* name;
  std::uint64_t size;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string err;
};

void PrintTo(const SparseCase& c, std::ostream* os) { *os << c.name; }

constexpr std::uint64_t kInt32Max = 0x7FFFFFFF;

std::vector<SparseCase> sparse_cases() {
  return {
      // The largest size a signed 32-bit count holds is still an image: it is
      // read whole (2 GiB of holes), randomized, and with pretend not written.
      {"largest_signed_32_bit_count",
       kInt32Max,
       {"42", "p"},
       0,
       kStart +
           "Filesize: 2147483647 bytes.\nzq.nes is required to be in same directory.\n Then "
           "zqr.nes is created and will be overwritten if it exists.\nnumber of args 3\n"
           "Using userdefined seed: 42\n" +
           kPretend + "Your seed number is: 42\n",
       ""},
      {"two_to_the_31", kInt32Max + 1, {"42"}, 1, kStart, too_large(kInt32Max + 1)},
      // Read as a 32-bit count this size would pass for the expected image.
      {"four_gib_more_than_the_expected_image",
       (std::uint64_t{1} << 32) + kExpectedSize,
       {"42", "s"},
       1,
       kStart,
       too_large((std::uint64_t{1} << 32) + kExpectedSize)},
  };
}

class SparseImage : public ::testing::TestWithParam<SparseCase> {};

TEST_P(SparseImage, IsMeasuredInSixtyFourBits) {
  const SparseCase& c = GetParam();
  TempDir dir;
  write_file(dir / "zq.nes", {});
  // A hole, made in no time and taking no room on the disk.
  fs::resize_file(dir / "zq.nes", c.size);
  const Extent before = extent_of(dir / "zq.nes");
  const RunResult result = run_program(c.args, dir.path());
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, console_text(c.out));
  EXPECT_EQ(result.err, console_text(c.err));
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"zq.nes"});
  EXPECT_EQ(extent_of(dir / "zq.nes"), before) << "the input changed";
}

INSTANTIATE_TEST_SUITE_P(ImageInput, SparseImage, ::testing::ValuesIn(sparse_cases()),
                         [](const ::testing::TestParamInfo<SparseCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The console's refusal of an image too small to hold every location, every
// byte of both streams: the size warning, then the refusal on standard error.
struct TooSmallCase {
  const char* name;
  std::size_t size;
};

void PrintTo(const TooSmallCase& c, std::ostream* os) { *os << c.name; }

class TooSmallImage : public ::testing::TestWithParam<TooSmallCase> {};

TEST_P(TooSmallImage, IsRefusedWithItsSizeAndTheSmallestThatHolds) {
  TempDir dir;
  const Bytes input = make_image(GetParam().size, 31);
  write_file(dir / "zq.nes", input);
  const RunResult result = run_program({"42"}, dir.path());
  const std::string size = std::to_string(GetParam().size);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, console_text(kStart + "Filesize: " + size +
                                     " bytes.\nzq.nes is required to be in same directory.\n "
                                     "Then zqr.nes is created and will be overwritten if it "
                                     "exists."));
  EXPECT_EQ(
      result.err,
      console_text("\nzq.nes is too small to be the expected cartridge image: it has " + size +
                   " bytes, and it must have more than 90700 to hold every item location "
                   "(the expected image has 131088). Nothing written.\n"));
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"zq.nes"});
  EXPECT_EQ(read_file(dir / "zq.nes"), input) << "the input changed";
}

INSTANTIATE_TEST_SUITE_P(ImageInput, TooSmallImage,
                         ::testing::Values(TooSmallCase{"empty", 0}, TooSmallCase{"sixteen", 16},
                                           TooSmallCase{"one_byte_short_of_holding", 90700}),
                         [](const ::testing::TestParamInfo<TooSmallCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Inputs whose length cannot be known before they are read: refused at once,
// never waited on (a timeout ends a run that would wait) and never read as
// an image of 0 bytes.
struct UnmeasurableCase {
  const char* name;
  // Puts the input in `dir`.
  void (*setup)(const fs::path& dir);
};

void PrintTo(const UnmeasurableCase& c, std::ostream* os) { *os << c.name; }

class UnmeasurableInput : public ::testing::TestWithParam<UnmeasurableCase> {};

TEST_P(UnmeasurableInput, IsRefusedAtOnce) {
  if (std::getenv("ZIDAZA_EXE_WRAPPER") != nullptr) {
    GTEST_SKIP() << "POSIX FIFOs and devices: native builds only";
  }
  TempDir dir;
  GetParam().setup(dir.path());
  const RunResult result = run_program({"42"}, dir.path(), {.command_prefix = {"timeout", "20"}});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kStart);
  EXPECT_EQ(result.err, "Cannot measure the size of zq.nes: " + std::string(std::strerror(ESPIPE)) +
                            ". Nothing written.\n");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"zq.nes"});
}

INSTANTIATE_TEST_SUITE_P(
    ImageInput, UnmeasurableInput,
    ::testing::Values(UnmeasurableCase{"fifo_without_a_writer",
                                       [](const fs::path& dir) {
                                         ASSERT_EQ(::mkfifo((dir / "zq.nes").c_str(), 0644), 0);
                                       }},
                      UnmeasurableCase{"link_to_dev_urandom",
                                       [](const fs::path& dir) {
                                         fs::create_symlink("/dev/urandom", dir / "zq.nes");
                                       }},
                      UnmeasurableCase{"link_to_dev_zero",
                                       [](const fs::path& dir) {
                                         fs::create_symlink("/dev/zero", dir / "zq.nes");
                                       }}),
    [](const ::testing::TestParamInfo<UnmeasurableCase>& param_info) {
      return std::string(param_info.param.name);
    });

// Why strace cannot inject a fault into the program's reads here, or an
// empty text when it can.
std::string why_no_strace() {
  if (std::getenv("ZIDAZA_EXE_WRAPPER") != nullptr) {
    return "strace would trace the wrapper, whose reads are not the program's";
  }
  // The same kind of fault on a file that `true` never reads.
  if (std::system("strace -o /dev/null -qq -P /dev/null -e trace=read "
                  "-e inject=read:retval=0:when=1 true >/dev/null 2>&1") != 0) {
    return "strace is not installed or may not trace a child here";
  }
  return "";
}

struct ReadCase {
  const char* name;
  // The fault, in strace's words, for the first read of zq.nes.
  std::string inject;
  std::string err;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class FaultyRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FaultyRead, WritesNothing) {
  if (const std::string why = why_no_strace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const ReadCase& c = GetParam();
  TempDir dir;
  const Bytes input = make_image(kExpectedSize, 29);
  write_file(dir / "zq.nes", input);
  // LeakSanitizer cannot work under a tracer, so a sanitized program checks
  // for leaks here no more; its other checks stay.
  const char* asan_options = std::getenv("ASAN_OPTIONS");
  const std::string no_leak_check =
      "ASAN_OPTIONS=" + std::string(asan_options != nullptr ? asan_options : "") +
      ":detect_leaks=0";
  // Only the reads of zq.nes itself (-P), not those of the loader.
  const std::string input_path = (dir / "zq.nes").string();
  const std::string fault = "inject=read:" + c.inject + ":when=1";
  RunOptions options;
  options.command_prefix = {"strace", "-o",       "/dev/null", "-qq",        "-E", no_leak_check,
                            "-P",     input_path, "-e",        "trace=read", "-e", fault};
  const RunResult result = run_program({"42"}, dir.path(), options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kStart + kFound + "error reading file to buffer.\n");
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"zq.nes"});
  EXPECT_EQ(read_file(dir / "zq.nes"), input) << "the input changed";
}

INSTANTIATE_TEST_SUITE_P(ImageInput, FaultyRead,
                         ::testing::Values(
                             // The file ends, to the reader, before the size measured a moment ago,
                             // as when it is cut short meanwhile.
                             ReadCase{"ends_before_its_measured_size", "retval=0",
                                      "zq.nes ended after 0 of 131088 bytes. Nothing written.\n"},
                             ReadCase{"read_error", "error=EIO",
                                      "Error reading zq.nes: " + std::string(std::strerror(EIO)) +
                                          ". Nothing written.\n"}),
                         [](const ::testing::TestParamInfo<ReadCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Whether the process `pid` is inside a read of a descriptor that names
// `path`.
bool is_reading(pid_t pid, const fs::path& path) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string descriptor;
  if (!(in >> number >> descriptor) || number != kReadCall) {
    return false;
  }
  std::error_code error;
  const fs::path open = fs::read_symlink(
      "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(std::stol(descriptor, nullptr, 16)),
      error);
  return !error && open == path;
}

// zq.nes grows while it is read: the first read of it is held by strace
// while a byte is appended. The image read would be a cut from the front of
// the new file; the run says the file changed and writes nothing. Should the
// hold end before the byte was appended (a test process kept off the
// processor that long), the case is tried again with a longer hold.
TEST(ImageInput, AnInputThatGrowsWhileItIsReadIsRefused) {
  if (const std::string why = why_no_strace(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  if (under_emulation()) {
    GTEST_SKIP() << "a read held by strace is the emulator's, not the program's";
  }
  const char* asan_options = std::getenv("ASAN_OPTIONS");
  const std::string no_leak_check =
      "ASAN_OPTIONS=" + std::string(asan_options != nullptr ? asan_options : "") +
      ":detect_leaks=0";
  for (int hold = 3; hold <= 192; hold *= 4) {
    TempDir dir;
    const Bytes input = make_image(kExpectedSize, 37);
    write_file(dir / "zq.nes", input);
    const fs::path input_path = fs::canonical(dir / "zq.nes");
    StartedProgram run = start_program(
        {"42"}, dir.path(),
        {.command_prefix = {"strace", "-o", "/dev/null", "-qq", "-E", no_leak_check, "-P",
                            input_path.string(), "-e", "trace=read", "-e",
                            "inject=read:delay_enter=" + std::to_string(hold) + "s:when=1"}});
    pid_t reader = 0;
    const auto deadline = std::chrono::steady_clock::now() + kStateDeadline;
    while (reader == 0 && std::chrono::steady_clock::now() < deadline && !has_finished(run)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::ifstream children("/proc/" + std::to_string(run.pid) + "/task/" +
                             std::to_string(run.pid) + "/children");
      for (pid_t child = 0; children >> child;) {
        reader = is_reading(child, input_path) ? child : reader;
      }
    }
    ASSERT_NE(reader, 0) << "the run never reached its read of zq.nes";
    {
      std::ofstream append(dir / "zq.nes", std::ios::binary | std::ios::app);
      append.put('\x42');
    }
    const bool held_then = is_reading(reader, input_path);
    const RunResult result = wait_for(run);
    if (!held_then) {
      continue;
    }
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, kStart + kFound + "error reading file to buffer.\n");
    EXPECT_EQ(result.err,
              "zq.nes changed while it was read: it is longer than the 131088 bytes it had. "
              "Nothing written.\n");
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"zq.nes"});
    Bytes grown = input;
    grown.push_back(0x42);
    EXPECT_EQ(read_file(dir / "zq.nes"), grown);
    return;
  }
  FAIL() << "the byte was never appended while the read of zq.nes was held";
}

}  // namespace
}  // namespace zidaza::testing
