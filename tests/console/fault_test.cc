// The built program facing faults a user's machine can throw at it: files it
// may not read or write, links, a full disk, a file-size limit, kills, runs
// at once, a closed or full standard output, and arguments of unusual length
// or encoding. Every case checks the status, both streams, that zq.nes is
// unchanged, and that no file is left that is not a complete, correct image
// (or, after a kill, the run's recognisable temporary file).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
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

// Names a case in test listings after its own name.
const auto kCaseName = [](const auto& param_info) { return std::string(param_info.param.name); };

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
                         kCaseName);

TEST_F(Faults, AFileSizeLimitOfExactlyTheImageIsEnough) {
  SKIP_UNLESS_NATIVE_POSIX();
  const RunResult result = run_program({"42"}, dir_.path(), {.file_size_limit = kExpectedSize});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kBeforeWrite + "zqr.nes written.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file(dir_ / "zqr.nes"), expected_output(input_, 42));
}

// Standard output of a run with the seed 42 before it writes `output`:
// "zqr.nes", or with the argument s "zqr42.nes".
std::string before_write(const std::string& output) {
  if (output == "zqr.nes") {
    return kBeforeWrite;
  }
  return kStart + kFound + "\nnumber of args 3\nUsing userdefined seed: 42\n" + kSaveSeed +
         "Your file will be saved as " + output + " \nYour seed number is: 42\n";
}

std::vector<std::string> args_for(const std::string& output) {
  if (output == "zqr.nes") {
    return {"42"};
  }
  return {"42", "s"};
}

std::string refusal(const std::string& output) {
  return output + " leads to zq.nes itself, and zq.nes is never overwritten. Nothing written.\n";
}

std::string removed(const std::string& output, int cause) {
  return "Error writing file " + output + ": " + std::strerror(cause) +
         ". The incomplete file was removed.\n";
}

std::string removed_and_kept(const std::string& output, int cause) {
  return "Error writing file " + output + ": " + std::strerror(cause) +
         ". The incomplete file was removed, and the previous " + output + " was kept.\n";
}

// Whether `name` is a temporary file of the program: "<name>.zidaza-<process
// id>-<count>.tmp".
bool is_temporary_name(const std::string& name) {
  static const std::regex pattern(R"(.+\.zidaza-[0-9]+-[0-9]+\.tmp)");
  return std::regex_match(name, pattern);
}

std::vector<std::string> temporary_files(const fs::path& dir) {
  std::vector<std::string> names = list_dir(dir);
  std::erase_if(names, [](const std::string& name) { return !is_temporary_name(name); });
  return names;
}

fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions(); }

// The mode that fopen gives a new file: 0666 less the umask, which the
// program inherits from the tests.
fs::perms new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<fs::perms>(0666 & ~mask);
}

// The limit of `ulimit -f 64`: half the image.
constexpr std::uint64_t kShortLimit = 65536;

struct OutputCase {
  const char* name = "";
  // Makes the case's files beside zq.nes in the run's directory.
  std::function<void(const fs::path& dir, const Bytes& input)> setup = {};
  std::string output = "zqr.nes";
  RunOptions options = {};
  int status = 1;
  // Standard error, exactly; on success it must be empty.
  std::string err = {};
  // The entries of the run's directory afterwards, but for the temporary
  // names that the case took before the run, of which there are
  // `taken_names` (and which the run must leave as they are).
  std::vector<std::string> files = {};
  std::size_t taken_names = 0;
  // Checks what the run left besides zq.nes: the output, a link and its
  // target, their modes.
  std::function<void(const fs::path& dir, const Bytes& input)> check = {};
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

void link_input(const fs::path& dir, const std::string& output, bool symbolic) {
  if (symbolic) {
    fs::create_symlink("zq.nes", dir / output);
  } else {
    fs::create_hard_link(dir / "zq.nes", dir / output);
  }
}

// The output name leads to zq.nes itself: through a hard link, a symbolic
// link or a chain of them, with or without a write that would fail.
std::vector<OutputCase> input_cases() {
  std::vector<OutputCase> cases;
  static const std::vector<std::string> names = {"hard_link",
                                                 "hard_link_seed_named",
                                                 "symbolic_link",
                                                 "symbolic_link_seed_named",
                                                 "hard_link_short_write",
                                                 "hard_link_seed_named_short_write",
                                                 "symbolic_link_short_write",
                                                 "symbolic_link_seed_named_short_write"};
  std::size_t at = 0;
  for (const std::uint64_t limit : {std::uint64_t{0}, kShortLimit}) {
    for (const bool symbolic : {false, true}) {
      for (const std::string output : {"zqr.nes", "zqr42.nes"}) {
        cases.push_back(
            {.name = names[at++].c_str(),
             .setup = [output, symbolic](const fs::path& dir,
                                         const Bytes&) { link_input(dir, output, symbolic); },
             .output = output,
             .options = {.file_size_limit = limit},
             .err = refusal(output),
             .files = {"zq.nes", output},
             .check =
                 [output, symbolic](const fs::path& dir, const Bytes& input) {
                   if (symbolic) {
                     EXPECT_EQ(fs::read_symlink(dir / output), "zq.nes");
                   } else {
                     EXPECT_TRUE(fs::equivalent(dir / output, dir / "zq.nes"));
                     EXPECT_EQ(fs::hard_link_count(dir / "zq.nes"), 2U);
                   }
                   EXPECT_EQ(read_file(dir / output), input);
                 }});
      }
    }
  }
  cases.push_back(
      {.name = "chain_of_links",
       .setup =
           [](const fs::path& dir, const Bytes&) {
             fs::create_symlink(dir / "zq.nes", dir / "other.nes");
             fs::create_symlink("other.nes", dir / "zqr.nes");
           },
       .err = refusal("zqr.nes"),
       .files = {"other.nes", "zq.nes", "zqr.nes"},
       .check = [](const fs::path& dir,
                   const Bytes&) { EXPECT_EQ(fs::read_symlink(dir / "zqr.nes"), "other.nes"); }});
  return cases;
}

// Takes the first 100 temporary names that the program's process will try,
// then becomes the program (exec keeps the process id).
constexpr const char* kTakeNames = R"(touch zqr.nes.zidaza-$$-{0..99}.tmp && exec "$0" "$@")";

std::vector<OutputCase> output_cases() {
  // A previous good image of another seed, with a mode of its own.
  const auto put_previous = [](const fs::path& dir, const Bytes& input) {
    write_file(dir / "zqr.nes", expected_output(input, 7));
    fs::permissions(dir / "zqr.nes", static_cast<fs::perms>(0604));
  };
  const auto expect_previous = [](const fs::path& dir, const Bytes& input) {
    EXPECT_EQ(read_file(dir / "zqr.nes"), expected_output(input, 7));
    EXPECT_EQ(mode_of(dir / "zqr.nes"), static_cast<fs::perms>(0604));
  };
  const auto put_link_to_flash = [](const fs::path& dir, const Bytes&) {
    fs::create_directory(dir / "flash");
    write_file(dir / "flash" / "game.nes", Bytes(10, 1));
    fs::permissions(dir / "flash" / "game.nes", static_cast<fs::perms>(0640));
    fs::create_symlink(fs::path("flash") / "game.nes", dir / "zqr.nes");
  };
  const auto put_dangling_link = [](const fs::path& dir, const Bytes&) {
    fs::create_directory(dir / "flash");
    fs::create_symlink(fs::path("flash") / "new.nes", dir / "zqr.nes");
  };
  const auto put_hard_link = [](const fs::path& dir, const Bytes&) {
    write_file(dir / "b.nes", Bytes(10, 1));
    fs::create_hard_link(dir / "b.nes", dir / "zqr.nes");
  };
  return {
      {.name = "new_output_gets_the_mode_of_fopen",
       .setup = [](const fs::path&, const Bytes&) {},
       .status = 0,
       .files = {"zq.nes", "zqr.nes"},
       .check =
           [](const fs::path& dir, const Bytes& input) {
             EXPECT_EQ(read_file(dir / "zqr.nes"), expected_output(input, 42));
             EXPECT_EQ(mode_of(dir / "zqr.nes"), new_file_mode());
           }},
      // Run as root, the replacement keeps another user's file that user's.
      {.name = "previous_image_replaced_keeps_its_mode_and_owner",
       .setup =
           [put_previous](const fs::path& dir, const Bytes& input) {
             put_previous(dir, input);
             if (::geteuid() == 0) {
               give_to_unprivileged_user(dir / "zqr.nes");
             }
           },
       .status = 0,
       .files = {"zq.nes", "zqr.nes"},
       .check =
           [](const fs::path& dir, const Bytes& input) {
             EXPECT_EQ(read_file(dir / "zqr.nes"), expected_output(input, 42));
             EXPECT_EQ(mode_of(dir / "zqr.nes"), static_cast<fs::perms>(0604));
             struct stat info {};
             ASSERT_EQ(::stat((dir / "zqr.nes").c_str(), &info), 0);
             EXPECT_EQ(info.st_uid, ::geteuid() == 0 ? UNPRIVILEGED_ID : ::geteuid());
             EXPECT_EQ(info.st_gid, ::geteuid() == 0 ? UNPRIVILEGED_ID : ::getegid());
           }},
      {.name = "previous_image_short_write",
       .setup = put_previous,
       .options = {.file_size_limit = kShortLimit},
       .err = removed_and_kept("zqr.nes", EFBIG),
       .files = {"zq.nes", "zqr.nes"},
       .check = expect_previous},
      // The program itself turns the signal of a file-size limit into a
      // failed write.
      {.name = "size_signal_not_ignored",
       .setup = [](const fs::path&, const Bytes&) {},
       .options = {.file_size_limit = kShortLimit, .size_signal = SizeSignal::default_action},
       .err = removed("zqr.nes", EFBIG),
       .files = {"zq.nes"},
       .check = [](const fs::path&, const Bytes&) {}},
      {.name = "size_signal_not_ignored_previous_image",
       .setup = put_previous,
       .options = {.file_size_limit = kShortLimit, .size_signal = SizeSignal::default_action},
       .err = removed_and_kept("zqr.nes", EFBIG),
       .files = {"zq.nes", "zqr.nes"},
       .check = expect_previous},
      // A hard link is a name of its own: the new image takes the name, and
      // the other name keeps the file it had.
      {.name = "hard_link_to_another_file",
       .setup = put_hard_link,
       .status = 0,
       .files = {"b.nes", "zq.nes", "zqr.nes"},
       .check =
           [](const fs::path& dir, const Bytes& input) {
             EXPECT_EQ(read_file(dir / "zqr.nes"), expected_output(input, 42));
             EXPECT_EQ(read_file(dir / "b.nes"), Bytes(10, 1));
           }},
      {.name = "hard_link_to_another_file_short_write",
       .setup = put_hard_link,
       .options = {.file_size_limit = kShortLimit},
       .err = removed_and_kept("zqr.nes", EFBIG),
       .files = {"b.nes", "zq.nes", "zqr.nes"},
       .check =
           [](const fs::path& dir, const Bytes&) {
             EXPECT_EQ(read_file(dir / "b.nes"), Bytes(10, 1));
             EXPECT_TRUE(fs::equivalent(dir / "b.nes", dir / "zqr.nes"));
           }},
      // Through a symbolic link the image replaces the link's target, in the
      // target's directory, and the link keeps pointing there.
      {.name = "link_to_a_file_elsewhere",
       .setup = put_link_to_flash,
       .status = 0,
       .files = {"flash", "zq.nes", "zqr.nes"},
       .check =
           [](const fs::path& dir, const Bytes& input) {
             EXPECT_EQ(fs::read_symlink(dir / "zqr.nes"), fs::path("flash") / "game.nes");
             EXPECT_EQ(list_dir(dir / "flash"), std::vector<std::string>{"game.nes"});
             EXPECT_EQ(read_file(dir / "flash" / "game.nes"), expected_output(input, 42));
             EXPECT_EQ(mode_of(dir / "flash" / "game.nes"), static_cast<fs::perms>(0640));
           }},
      {.name = "link_to_a_file_elsewhere_short_write",
       .setup = put_link_to_flash,
       .options = {.file_size_limit = kShortLimit},
       .err = removed_and_kept("zqr.nes", EFBIG),
       .files = {"flash", "zq.nes", "zqr.nes"},
       .check =
           [](const fs::path& dir, const Bytes&) {
             EXPECT_EQ(fs::read_symlink(dir / "zqr.nes"), fs::path("flash") / "game.nes");
             EXPECT_EQ(list_dir(dir / "flash"), std::vector<std::string>{"game.nes"});
             EXPECT_EQ(read_file(dir / "flash" / "game.nes"), Bytes(10, 1));
           }},
      {.name = "dangling_link_gets_its_target",
       .setup = put_dangling_link,
       .status = 0,
       .files = {"flash", "zq.nes", "zqr.nes"},
       .check =
           [](const fs::path& dir, const Bytes& input) {
             EXPECT_EQ(list_dir(dir / "flash"), std::vector<std::string>{"new.nes"});
             EXPECT_EQ(read_file(dir / "flash" / "new.nes"), expected_output(input, 42));
             EXPECT_EQ(mode_of(dir / "flash" / "new.nes"), new_file_mode());
           }},
      {.name = "dangling_link_short_write",
       .setup = put_dangling_link,
       .options = {.file_size_limit = kShortLimit},
       .err = removed("zqr.nes", EFBIG),
       .files = {"flash", "zq.nes", "zqr.nes"},
       .check = [](const fs::path& dir,
                   const Bytes&) { EXPECT_TRUE(fs::is_empty(dir / "flash")); }},
      // The captured standard output is the log; it keeps what the program
      // printed and gets no temporary file beside it left.
      {.name = "link_to_standard_output_short_write",
       .setup = [](const fs::path& dir,
                   const Bytes&) { fs::create_symlink("/dev/stdout", dir / "zqr.nes"); },
       .options = {.file_size_limit = kShortLimit},
       .err = removed_and_kept("zqr.nes", EFBIG),
       .files = {"zq.nes", "zqr.nes"},
       .check =
           [](const fs::path& dir, const Bytes&) {
             EXPECT_EQ(fs::read_symlink(dir / "zqr.nes"), "/dev/stdout");
             for (const std::string& name : temporary_files(dir.parent_path())) {
               EXPECT_NE(name.rfind(dir.filename().string(), 0), 0U) << name;
             }
           }},
      // A FIFO is opened without waiting: no reader is a failed open, at
      // once (the timeout ends a run that would wait for one).
      {.name = "fifo_without_a_reader",
       .setup =
           [](const fs::path& dir, const Bytes&) {
             ASSERT_EQ(::mkfifo((dir / "zqr.nes").c_str(), 0644), 0) << std::strerror(errno);
           },
       .options = {.command_prefix = {"timeout", "20"}},
       .err = open_error_report(ENXIO),
       .files = {"zq.nes", "zqr.nes"},
       .check = [](const fs::path& dir,
                   const Bytes&) { EXPECT_TRUE(fs::is_fifo(dir / "zqr.nes")); }},
      // Temporary names left behind by killed runs of a process with the
      // same id never make the run give up, nor write in place: keep.nes, a
      // second name of the previous file, keeps the previous image.
      {.name = "temporary_names_taken_no_previous",
       .setup = [](const fs::path&, const Bytes&) {},
       .options = {.command_prefix = {"bash", "-c", kTakeNames}},
       .status = 0,
       .files = {"zq.nes", "zqr.nes"},
       .taken_names = 100,
       .check =
           [](const fs::path& dir, const Bytes& input) {
             EXPECT_EQ(read_file(dir / "zqr.nes"), expected_output(input, 42));
           }},
      {.name = "temporary_names_taken_previous_image",
       .setup =
           [put_previous](const fs::path& dir, const Bytes& input) {
             put_previous(dir, input);
             fs::create_hard_link(dir / "zqr.nes", dir / "keep.nes");
           },
       .options = {.command_prefix = {"bash", "-c", kTakeNames}},
       .status = 0,
       .files = {"keep.nes", "zq.nes", "zqr.nes"},
       .taken_names = 100,
       .check =
           [](const fs::path& dir, const Bytes& input) {
             EXPECT_EQ(read_file(dir / "zqr.nes"), expected_output(input, 42));
             EXPECT_EQ(mode_of(dir / "zqr.nes"), static_cast<fs::perms>(0604));
             EXPECT_EQ(read_file(dir / "keep.nes"), expected_output(input, 7))
                 << "written in place";
           }},
      // A device keeps no file: it is written as it is, with nothing made
      // beside it.
      {.name = "link_to_dev_null",
       .setup = [](const fs::path& dir,
                   const Bytes&) { fs::create_symlink("/dev/null", dir / "zqr.nes"); },
       .status = 0,
       .files = {"zq.nes", "zqr.nes"},
       .check =
           [](const fs::path&, const Bytes&) {
             EXPECT_TRUE(fs::is_character_file("/dev/null"));
             EXPECT_EQ(temporary_files("/dev"), std::vector<std::string>{});
           }},
  };
}

class Outputs : public Faults, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(Outputs, NeverLoseTheInputOrAPreviousFile) {
  SKIP_UNLESS_NATIVE_POSIX();
  const OutputCase& c = GetParam();
  c.setup(dir_.path(), input_);
  const RunResult result = run_program(args_for(c.output), dir_.path(), c.options);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.out, before_write(c.output) + (c.status == 0 ? c.output + " written.\n" : ""));
  EXPECT_EQ(result.err, c.err);
  std::vector<std::string> files = list_dir(dir_.path());
  const auto taken = std::erase_if(files, is_temporary_name);
  EXPECT_EQ(files, c.files);
  EXPECT_EQ(taken, c.taken_names);
  for (const std::string& name : temporary_files(dir_.path())) {
    EXPECT_EQ(fs::file_size(dir_ / name), 0U) << name << " is not the one the case made";
  }
  c.check(dir_.path(), input_);
  expect_input_unchanged();
}

INSTANTIATE_TEST_SUITE_P(InputFaults, Outputs, ::testing::ValuesIn(input_cases()), kCaseName);
INSTANTIATE_TEST_SUITE_P(Faults, Outputs, ::testing::ValuesIn(output_cases()), kCaseName);

// Under an emulator the thread that waits in the open is the build
// machine's (x86-64), so /proc shows its number for openat.
constexpr long kBuildMachineOpenatCall = 257;

TEST_F(Faults, AFifoIsWrittenAsItIs) {
  SKIP_UNLESS_NATIVE_POSIX();
  ASSERT_EQ(::mkfifo((dir_ / "zqr.nes").c_str(), 0644), 0) << std::strerror(errno);
  Bytes received;
  std::atomic<pid_t> reader_id{0};
  std::thread reader([&] {
    reader_id = static_cast<pid_t>(::syscall(SYS_gettid));
    received = read_file(dir_ / "zqr.nes");
  });
  // The program opens the FIFO without waiting for a reader, so the reader
  // must be waiting in its open first.
  const auto deadline = std::chrono::steady_clock::now() + kStateDeadline;
  for (bool waiting = false; !waiting;) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // Opened by a writer, the reader ends and can be joined.
      std::ofstream(dir_ / "zqr.nes", std::ios::binary).close();
      reader.join();
      FAIL() << "the reader never waited in its open of the FIFO";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::ifstream in("/proc/self/task/" + std::to_string(reader_id.load()) + "/syscall");
    long number = -1;
    waiting = reader_id.load() != 0 && in >> number &&
              (number == kOpenatCall ||
               (testing::under_emulation() && number == kBuildMachineOpenatCall));
  }
  const RunResult result = run_program({"42"}, dir_.path());
  reader.join();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kBeforeWrite + "zqr.nes written.\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(received, expected_output(input_, 42));
  EXPECT_EQ(list_dir(dir_.path()), (std::vector<std::string>{"zq.nes", "zqr.nes"}));
  EXPECT_TRUE(fs::is_fifo(dir_ / "zqr.nes"));
  expect_input_unchanged();
}

class InPlace : public Faults, public ::testing::WithParamInterface<LimitCase> {};

// The user's own writable zqr.nes in a directory where the user may make no
// file: there is no room for a temporary file, so the file is written in
// place; a failure then cannot keep it, and empties it.
TEST_P(InPlace, AWritableFileInADirectoryTheUserMayNotWrite) {
  SKIP_UNLESS_UNPRIVILEGED_POSSIBLE();
  write_file(dir_ / "zqr.nes", Bytes(200000, 0x5A));
  fs::permissions(dir_ / "zqr.nes", static_cast<fs::perms>(0640));
  give_to_unprivileged_user(dir_ / "zqr.nes");
  const bool fails = GetParam().limit != 0;
  const RunResult result = run_program(
      {"42"}, dir_.path(), {.user = RunAs::unprivileged, .file_size_limit = GetParam().limit});
  EXPECT_EQ(result.status, fails ? 1 : 0);
  EXPECT_EQ(result.out, kBeforeWrite + (fails ? "" : "zqr.nes written.\n"));
  EXPECT_EQ(result.err, fails ? "Error writing file zqr.nes: " + kTooLarge +
                                    ". It had to be written in place, so the previous file "
                                    "could not be kept: it is left empty.\n"
                              : "");
  EXPECT_EQ(list_dir(dir_.path()), (std::vector<std::string>{"zq.nes", "zqr.nes"}));
  EXPECT_EQ(read_file(dir_ / "zqr.nes"), fails ? Bytes() : expected_output(input_, 42));
  EXPECT_EQ(mode_of(dir_ / "zqr.nes"), static_cast<fs::perms>(0640));
  expect_input_unchanged();
}

INSTANTIATE_TEST_SUITE_P(Faults, InPlace,
                         ::testing::Values(LimitCase{"written", 0},
                                           LimitCase{"short_write", kShortLimit}),
                         kCaseName);

TEST_F(Faults, AShortWriteThroughALinkBeyondADirectoryTheUserCannotSearchKeepsTheTarget) {
  SKIP_UNLESS_UNPRIVILEGED_POSSIBLE();
  // The run's directory lies inside one that only root may search, so no
  // path from / leads the user there; the program reaches everything from
  // its working directory.
  const fs::path locked = dir_ / "locked";
  const fs::path work = locked / "work";
  fs::create_directories(work / "flash");
  fs::permissions(locked, fs::perms::owner_all);
  write_file(work / "zq.nes", input_);
  write_file(work / "flash" / "game.nes", Bytes(10, 1));
  fs::create_symlink(fs::path("flash") / "game.nes", work / "zqr.nes");
  for (const fs::path& path : {work, work / "flash", work / "flash" / "game.nes"}) {
    give_to_unprivileged_user(path);
  }
  const RunResult result = run_program({"42"}, work,
                                       {.user = RunAs::unprivileged,
                                        .file_size_limit = kShortLimit,
                                        .enter_dir = EnterDir::before_switching_user});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kBeforeWrite);
  EXPECT_EQ(result.err, removed_and_kept("zqr.nes", EFBIG));
  EXPECT_EQ(list_dir(work), (std::vector<std::string>{"flash", "zq.nes", "zqr.nes"}));
  EXPECT_EQ(fs::read_symlink(work / "zqr.nes"), fs::path("flash") / "game.nes");
  EXPECT_EQ(list_dir(work / "flash"), std::vector<std::string>{"game.nes"});
  EXPECT_EQ(read_file(work / "flash" / "game.nes"), Bytes(10, 1));
  EXPECT_EQ(read_file(work / "zq.nes"), input_);
}

struct ReportCase {
  const char* name;
  StandardOutput standard_output;
  // The open's own cause, which the report must name.
  int error;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class OpenReport : public Faults, public ::testing::WithParamInterface<ReportCase> {};

// Flushing a closed or full standard output fails too, with errno 9 or 28;
// the report must still name what the open failed with.
TEST_P(OpenReport, NamesTheOpensOwnCause) {
  SKIP_UNLESS_NATIVE_POSIX();
  const ReportCase& c = GetParam();
  RunOptions options{.standard_output = c.standard_output};
  if (c.error == ENOENT) {
    fs::remove(dir_ / "zq.nes");
  } else if (c.error == EISDIR) {
    fs::create_directory(dir_ / "zqr.nes");
  } else {
    SKIP_UNLESS_UNPRIVILEGED_POSSIBLE();
    write_file(dir_ / "zqr.nes", Bytes(1000, 0x5A));
    fs::permissions(dir_ / "zqr.nes", static_cast<fs::perms>(0444));
    give_to_unprivileged_user(dir_.path());
    give_to_unprivileged_user(dir_ / "zq.nes");
    give_to_unprivileged_user(dir_ / "zqr.nes");
    options.user = RunAs::unprivileged;
  }
  const RunResult result = run_program({"42"}, dir_.path(), options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, console_text(open_error_report(c.error)));
  if (c.error == EACCES) {
    EXPECT_EQ(read_file(dir_ / "zqr.nes"), Bytes(1000, 0x5A));
  }
  if (c.error != ENOENT) {
    expect_input_unchanged();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OpenReport,
    ::testing::Values(ReportCase{"missing_input_closed", StandardOutput::closed, ENOENT},
                      ReportCase{"missing_input_full", StandardOutput::full, ENOENT},
                      ReportCase{"directory_output_closed", StandardOutput::closed, EISDIR},
                      ReportCase{"directory_output_full", StandardOutput::full, EISDIR},
                      ReportCase{"write_protected_output_closed", StandardOutput::closed, EACCES},
                      ReportCase{"write_protected_output_full", StandardOutput::full, EACCES}),
    kCaseName);

// Several runs in one directory at once, half of them failing at a file-size
// limit, round after round. While they run, zqr.nes holds nothing or the
// whole image, never a part; afterwards it holds the image, and no run left
// a temporary file.
TEST_F(Faults, GoodAndFailingRunsAtOnceNeverLoseTheImage) {
  SKIP_UNLESS_NATIVE_POSIX();
  const Bytes image = expected_output(input_, 42);
  constexpr int kRounds = 40;
  constexpr int kRunsPerRound = 8;
  int partial_reads = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<StartedProgram> runs;
    for (int i = 0; i < kRunsPerRound; ++i) {
      runs.push_back(
          start_program({"42"}, dir_.path(), {.file_size_limit = i % 2 == 1 ? kShortLimit : 0}));
    }
    for (;;) {
      const bool all_finished = std::all_of(runs.begin(), runs.end(), has_finished);
      std::ifstream in(dir_ / "zqr.nes", std::ios::binary);
      if (in) {
        const Bytes seen{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        partial_reads += seen != image ? 1 : 0;
      }
      if (all_finished) {
        break;
      }
    }
    for (int i = 0; i < kRunsPerRound; ++i) {
      const RunResult result = wait_for(runs[static_cast<std::size_t>(i)]);
      if (i % 2 == 1) {
        EXPECT_EQ(result.status, 1) << "round " << round;
        EXPECT_EQ(result.out, kBeforeWrite) << "round " << round;
        // Before the first good run there was no previous zqr.nes.
        EXPECT_TRUE(result.err == removed_and_kept("zqr.nes", EFBIG) ||
                    (round == 0 && result.err == removed("zqr.nes", EFBIG)))
            << "round " << round << ": " << result.err;
      } else {
        EXPECT_EQ(result.status, 0) << "round " << round;
        EXPECT_EQ(result.out, kBeforeWrite + "zqr.nes written.\n") << "round " << round;
        EXPECT_EQ(result.err, "") << "round " << round;
      }
    }
    ASSERT_EQ(list_dir(dir_.path()), (std::vector<std::string>{"zq.nes", "zqr.nes"}))
        << "round " << round;
    ASSERT_EQ(read_file(dir_ / "zqr.nes"), image) << "round " << round;
  }
  EXPECT_EQ(partial_reads, 0) << "reads of zqr.nes that found less than the whole image";
  expect_input_unchanged();
}

// Waits until the process `pid` has ended (a zombie or gone).
void wait_until_gone(pid_t pid) {
  const fs::path stat = "/proc/" + std::to_string(pid) + "/stat";
  const auto deadline = std::chrono::steady_clock::now() + kStateDeadline;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(stat);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The state follows the command's name in parentheses.
    const std::size_t name_end = text.rfind(')');
    if (!in || name_end == std::string::npos || text.compare(name_end, 3, ") Z") == 0) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ADD_FAILURE() << "process " << pid << " did not end";
}

struct KillCase {
  const char* name;
  // The system call that the run is held at, with strace, when it is killed.
  const char* held_at;
  // How much of the image the temporary file holds by then.
  std::size_t temporary_size;
  bool previous_image;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class Kill : public Faults, public ::testing::WithParamInterface<KillCase> {};

// The run is held for a minute at the write of the image, or at the rename
// that puts it in place, and killed there. The name keeps the previous file
// (or none), and the temporary file left is recognisable by its name, which
// also gives the process to kill. A later run writes the image and leaves
// the other run's file alone.
TEST_P(Kill, AtAnyMomentLeavesThePreviousFileOrTheWholeImage) {
  SKIP_UNLESS_NATIVE_POSIX();
  if (std::system("strace -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed";
  }
  const KillCase& c = GetParam();
  const Bytes previous = expected_output(input_, 7);
  if (c.previous_image) {
    write_file(dir_ / "zqr.nes", previous);
  }
  const std::string held = c.held_at;
  const std::string traced = held == "write" ? "write" : "?rename,?renameat,?renameat2";
  StartedProgram run =
      start_program({"42"}, dir_.path(),
                    {.command_prefix = {"strace", "-o", "/dev/null", "-e", "trace=" + traced, "-e",
                                        "inject=" + traced + ":delay_enter=60s"}});

  // Wait until the program holds its temporary file, written as far as the
  // case asks.
  std::string temporary;
  const auto deadline = std::chrono::steady_clock::now() + kStateDeadline;
  while (temporary.empty() && std::chrono::steady_clock::now() < deadline && !has_finished(run)) {
    for (const std::string& name : temporary_files(dir_.path())) {
      std::error_code error;
      if (fs::file_size(dir_ / name, error) == c.temporary_size && !error) {
        temporary = name;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(temporary.empty()) << "the run never reached its " << held;
  const std::string prefix = "zqr.nes.zidaza-";
  ASSERT_EQ(temporary.rfind(prefix, 0), 0U) << temporary;
  const pid_t pid = std::stoi(temporary.substr(prefix.size()));
  ASSERT_EQ(::kill(pid, SIGKILL), 0) << std::strerror(errno);
  // strace would only notice at the end of the delay.
  ::kill(run.pid, SIGKILL);
  wait_for(run);
  wait_until_gone(pid);

  std::vector<std::string> files = {"zq.nes", temporary};
  if (c.previous_image) {
    files.push_back("zqr.nes");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(read_file(dir_ / "zqr.nes"), previous);
  }
  EXPECT_EQ(list_dir(dir_.path()), files);
  const Bytes left = read_file(dir_ / temporary);
  EXPECT_EQ(left.size(), c.temporary_size);
  if (c.temporary_size != 0) {
    EXPECT_EQ(left, expected_output(input_, 42));
  }

  const RunResult again = run_program({"42"}, dir_.path());
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
  files = {"zq.nes", "zqr.nes", temporary};
  std::sort(files.begin(), files.end());
  EXPECT_EQ(list_dir(dir_.path()), files);
  EXPECT_EQ(read_file(dir_ / "zqr.nes"), expected_output(input_, 42));
  EXPECT_EQ(read_file(dir_ / temporary), left);
  expect_input_unchanged();
}

INSTANTIATE_TEST_SUITE_P(Faults, Kill,
                         ::testing::Values(KillCase{"at_the_write", "write", 0, true},
                                           KillCase{"at_the_write_no_previous", "write", 0, false},
                                           KillCase{"at_the_rename", "rename", kExpectedSize, true},
                                           KillCase{"at_the_rename_no_previous", "rename",
                                                    kExpectedSize, false}),
                         kCaseName);

// The output of `command` run by the shell, without its last newline; ""
// when it fails.
std::string shell_output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r"); pipe != nullptr) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      text += buffer;
    }
    if (::pclose(pipe) != 0) {
      text.clear();
    }
  }
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  return text;
}

// A loop device over a file of the test's own, detached at the end, so that
// a write onto the device could only reach that file.
class LoopDevice {
 public:
  explicit LoopDevice(const fs::path& backing)
      : path_(shell_output("losetup -f --show '" + backing.string() + "' 2>/dev/null")) {}
  ~LoopDevice() {
    if (!path_.empty()) {
      std::system(("losetup -d '" + path_ + "'").c_str());
    }
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// No one writes an image onto a raw device, and this one holds zq.nes
// itself: the output that leads to it is refused before anything is opened.
TEST_F(Faults, ABlockDeviceIsRefusedOutright) {
  SKIP_UNLESS_NATIVE_POSIX();
  if (::geteuid() != 0) {
    GTEST_SKIP() << "loop devices need root";
  }
  const LoopDevice loop(dir_ / "zq.nes");
  if (loop.path().empty()) {
    GTEST_SKIP() << "no loop device can be set up here";
  }
  for (const std::string output : {"zqr.nes", "zqr42.nes"}) {
    fs::create_symlink(loop.path(), dir_ / output);
    const RunResult result = run_program(args_for(output), dir_.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, before_write(output));
    EXPECT_EQ(result.err, output + " is a block device; nothing written.\n");
    EXPECT_EQ(fs::read_symlink(dir_ / output), loop.path());
    fs::remove(dir_ / output);
  }
  EXPECT_EQ(list_dir(dir_.path()), std::vector<std::string>{"zq.nes"});
  expect_input_unchanged();
}

// In a sticky directory another user's file may be written but not
// replaced: the complete image is made, its rename refused, and the message
// says so.
TEST_F(Faults, ARefusedRenameSaysSoAndKeepsThePreviousFile) {
  SKIP_UNLESS_UNPRIVILEGED_POSSIBLE();
  const Bytes previous = expected_output(input_, 7);
  write_file(dir_ / "zqr.nes", previous);
  fs::permissions(dir_ / "zqr.nes", static_cast<fs::perms>(0666));
  fs::permissions(dir_.path(), static_cast<fs::perms>(01777));
  const RunResult result = run_program({"42"}, dir_.path(), {.user = RunAs::unprivileged});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kBeforeWrite);
  EXPECT_EQ(result.err, "Error writing file zqr.nes: " + std::string(std::strerror(EPERM)) +
                            ". The rename was refused, so the complete image was removed, and "
                            "the previous zqr.nes was kept.\n");
  EXPECT_EQ(list_dir(dir_.path()), (std::vector<std::string>{"zq.nes", "zqr.nes"}));
  EXPECT_EQ(read_file(dir_ / "zqr.nes"), previous);
  expect_input_unchanged();
}

struct InPlaceKillCase {
  const char* name;
  // The system call that the run is held at, with strace, when it is killed.
  const char* held_at;
};

void PrintTo(const InPlaceKillCase& c, std::ostream* os) { *os << c.name; }

class InPlaceKill : public Faults, public ::testing::WithParamInterface<InPlaceKillCase> {};

// Written in place (no temporary file can be made), a run killed at the
// write or at a truncation leaves the previous file whole, or the first part
// of the new image and nothing else, never the new image followed by the
// rest of the previous file.
TEST_P(InPlaceKill, NeverLeavesTheNewImageBeforeThePreviousFilesTail) {
  SKIP_UNLESS_UNPRIVILEGED_POSSIBLE();
  if (under_emulation()) {
    GTEST_SKIP() << "a system call held by strace is the emulator's, not the program's";
  }
  if (std::system("strace -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is not installed";
  }
  const Bytes previous(200000, 0x5A);
  write_file(dir_ / "zqr.nes", previous);
  give_to_unprivileged_user(dir_ / "zqr.nes");
  const std::string held = GetParam().held_at;
  StartedProgram run = start_program(
      {"42"}, dir_.path(),
      {.user = RunAs::unprivileged,
       .command_prefix = {"strace", "-f", "-o", "/dev/null", "-P", (dir_ / "zqr.nes").string(),
                          "-e", "trace=" + held, "-e", "inject=" + held + ":delay_enter=60s"}});
  // Held once /proc shows the program in the call on zqr.nes.
  pid_t program = 0;
  bool reached = false;
  const auto deadline = std::chrono::steady_clock::now() + kStateDeadline;
  while (!reached && std::chrono::steady_clock::now() < deadline && !has_finished(run)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    program = child_of(run.pid);
    std::ifstream in("/proc/" + std::to_string(program) + "/syscall");
    long number = -1;
    in >> number;
    reached = program != 0 && number == (held == "write" ? kWriteCall : kFtruncateCall);
  }
  ASSERT_TRUE(reached) << "the run never reached its " << held;
  ASSERT_EQ(::kill(program, SIGKILL), 0) << std::strerror(errno);
  ::kill(run.pid, SIGKILL);
  wait_for(run);
  wait_until_gone(program);

  const Bytes left = read_file(dir_ / "zqr.nes");
  const Bytes image = expected_output(input_, 42);
  const bool previous_whole = left == previous;
  const bool part_of_image =
      left.size() <= image.size() && std::equal(left.begin(), left.end(), image.begin());
  EXPECT_TRUE(previous_whole || part_of_image)
      << "zqr.nes holds " << left.size() << " bytes that are neither the previous file nor "
      << "the first part of the image";
  EXPECT_EQ(list_dir(dir_.path()), (std::vector<std::string>{"zq.nes", "zqr.nes"}));
  expect_input_unchanged();
}

INSTANTIATE_TEST_SUITE_P(Faults, InPlaceKill,
                         ::testing::Values(InPlaceKillCase{"at_the_write", "write"},
                                           InPlaceKillCase{"at_a_truncation", "ftruncate"}),
                         kCaseName);

struct UmaskCase {
  const char* name;
  mode_t umask;
};

void PrintTo(const UmaskCase& c, std::ostream* os) { *os << c.name; }

class NewFileMode : public Faults, public ::testing::WithParamInterface<UmaskCase> {};

// A new output gets the mode fopen gives: 0666 less the umask, which the
// program inherits. Two umasks tell 0666 from any other base mode.
TEST_P(NewFileMode, IsTheModeOfFopenLessTheUmask) {
  SKIP_UNLESS_NATIVE_POSIX();
  const mode_t saved = ::umask(GetParam().umask);
  const RunResult result = run_program({"42"}, dir_.path());
  ::umask(saved);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(mode_of(dir_ / "zqr.nes"), static_cast<fs::perms>(0666 & ~GetParam().umask));
  EXPECT_EQ(read_file(dir_ / "zqr.nes"), expected_output(input_, 42));
}

INSTANTIATE_TEST_SUITE_P(Faults, NewFileMode,
                         ::testing::Values(UmaskCase{"umask_000", 0}, UmaskCase{"umask_002", 002}),
                         kCaseName);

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
