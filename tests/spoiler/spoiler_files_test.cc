// zidaza-spoiler facing the faults that zidaza's own output survives: its
// patch written by the same rule (permissions, owners, links, devices,
// FIFOs, limits, names left behind), inputs that cannot be measured, and a
// standard output that is closed or full, each tried for real on the built
// program in a fresh directory.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/expected_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zidaza::testing {
namespace {

namespace fs = std::filesystem;

std::string text_of(int error) { return std::strerror(error); }

// The spoiler's message for a failed run.
std::string failure(const std::string& why) { return "zidaza-spoiler: " + why + ".\n"; }

// The patch of seed 42 against `input`, as a run in a directory of its own
// writes it.
Bytes patch_of_42(const Bytes& input) {
  TempDir dir;
  write_file(dir / "zq.nes", input);
  const RunResult result = run_program({"42", "--check-code", "--ips", "p.ips"}, dir.path(),
                                       {.program = ZIDAZA_SPOILER_EXE});
  EXPECT_EQ(result.status, 0) << result.err;
  return read_file(dir / "p.ips");
}

struct PatchCase {
  const char* name;
  // Makes the case's files beside zq.nes.
  std::function<void(const fs::path& dir)> setup;
  RunOptions options = {};
  // Needs root, to run as another user or to own a file of another user.
  bool needs_root = false;
  int status = 1;
  // Standard error exactly, on failure.
  std::string err = {};
  // The entries of the directory afterwards.
  std::vector<std::string> files = {"p.ips", "zq.nes"};
  // Checks p.ips and anything else the case left; `patch` is the patch the
  // run writes when it succeeds.
  std::function<void(const fs::path& dir, const Bytes& patch)> check = {};
};

void PrintTo(const PatchCase& c, std::ostream* os) { *os << c.name; }

const Bytes kOldPatch(40, 0x33);

// Room for a message on standard error, not for a patch of 37 locations.
constexpr std::uint64_t kShortLimit = 100;

void put_old_patch(const fs::path& dir, fs::perms mode) {
  write_file(dir / "p.ips", kOldPatch);
  fs::permissions(dir / "p.ips", mode);
}

void expect_old_patch(const fs::path& dir, const Bytes&) {
  EXPECT_EQ(read_file(dir / "p.ips"), kOldPatch);
}

struct stat stat_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path << ": " << std::strerror(errno);
  return info;
}

std::vector<PatchCase> patch_cases() {
  const RunOptions unprivileged = {.user = RunAs::unprivileged};
  return {
      // The user's own write-protected patch: zidaza refuses to replace
      // such a file, and so does the spoiler.
      {.name = "own_write_protected_patch",
       .setup =
           [](const fs::path& dir) {
             put_old_patch(dir, static_cast<fs::perms>(0444));
             give_to_unprivileged_user(dir);
             give_to_unprivileged_user(dir / "p.ips");
           },
       .options = unprivileged,
       .needs_root = true,
       .err = failure("cannot write p.ips: " + text_of(EACCES) + "; nothing was written"),
       .check = expect_old_patch},
      // Root's patch in the user's own directory, where a rename would be
      // allowed: the user may not write it, so it stays root's.
      {.name = "roots_patch_in_the_users_directory",
       .setup =
           [](const fs::path& dir) {
             put_old_patch(dir, static_cast<fs::perms>(0644));
             give_to_unprivileged_user(dir);
           },
       .options = unprivileged,
       .needs_root = true,
       .err = failure("cannot write p.ips: " + text_of(EACCES) + "; nothing was written"),
       .check =
           [](const fs::path& dir, const Bytes& patch) {
             expect_old_patch(dir, patch);
             EXPECT_EQ(stat_of(dir / "p.ips").st_uid, 0U);
           }},
      // Run as root over another user's patch: replaced with its mode, owner
      // and group kept, as zidaza keeps them.
      {.name = "another_users_patch_keeps_mode_and_owner",
       .setup =
           [](const fs::path& dir) {
             put_old_patch(dir, static_cast<fs::perms>(0604));
             give_to_unprivileged_user(dir / "p.ips");
           },
       .needs_root = true,
       .status = 0,
       .check =
           [](const fs::path& dir, const Bytes& patch) {
             EXPECT_EQ(read_file(dir / "p.ips"), patch);
             const struct stat info = stat_of(dir / "p.ips");
             EXPECT_EQ(info.st_mode & 07777, 0604U);
             EXPECT_EQ(info.st_uid, UNPRIVILEGED_ID);
             EXPECT_EQ(info.st_gid, UNPRIVILEGED_ID);
           }},
      // A FIFO is opened without waiting: no reader is a failure at once.
      {.name = "fifo_without_a_reader",
       .setup =
           [](const fs::path& dir) {
             ASSERT_EQ(::mkfifo((dir / "p.ips").c_str(), 0644), 0) << std::strerror(errno);
           },
       .options = {.command_prefix = {"timeout", "20"}},
       .err = failure("cannot write p.ips: " + text_of(ENXIO) + "; nothing was written"),
       .check = [](const fs::path& dir, const Bytes&) { EXPECT_TRUE(fs::is_fifo(dir / "p.ips")); }},
      // The file-size limit's signal at its default action: the spoiler
      // ignores it, fails the write, and removes its temporary file. The
      // limit leaves room for the message, not for the patch.
      {.name = "size_limit_previous_patch_signal_default",
       .setup = [](const fs::path& dir) { put_old_patch(dir, static_cast<fs::perms>(0644)); },
       .options = {.file_size_limit = kShortLimit, .size_signal = SizeSignal::default_action},
       .err = failure("cannot write p.ips: " + text_of(EFBIG) + "; nothing was written"),
       .check = expect_old_patch},
      {.name = "size_limit_new_patch_signal_default",
       .setup = [](const fs::path&) {},
       .options = {.file_size_limit = kShortLimit, .size_signal = SizeSignal::default_action},
       .err = failure("cannot write p.ips: " + text_of(EFBIG) + "; nothing was written"),
       .files = {"zq.nes"},
       .check = [](const fs::path&, const Bytes&) {}},
      // A link to zq.nes: the patch never goes over its own input.
      {.name = "link_to_the_input",
       .setup = [](const fs::path& dir) { fs::create_symlink("zq.nes", dir / "p.ips"); },
       .err = failure("p.ips is the input zq.nes, which is never written over"),
       .check = [](const fs::path& dir,
                   const Bytes&) { EXPECT_EQ(fs::read_symlink(dir / "p.ips"), "zq.nes"); }},
      // A dangling link gets its target, as zidaza's output does.
      {.name = "dangling_link_gets_its_target",
       .setup =
           [](const fs::path& dir) {
             fs::create_directory(dir / "patches");
             fs::create_symlink(fs::path("patches") / "race.ips", dir / "p.ips");
           },
       .status = 0,
       .files = {"p.ips", "patches", "zq.nes"},
       .check =
           [](const fs::path& dir, const Bytes& patch) {
             EXPECT_TRUE(fs::is_symlink(dir / "p.ips"));
             EXPECT_EQ(list_dir(dir / "patches"), std::vector<std::string>{"race.ips"});
             EXPECT_EQ(read_file(dir / "patches" / "race.ips"), patch);
           }},
      // Temporary names left behind by killed runs never stop the write.
      {.name = "temporary_names_taken",
       .setup = [](const fs::path&) {},
       .options = {.command_prefix = {"bash", "-c",
                                      R"(touch p.ips.zidaza-$$-{0..99}.tmp && exec "$0" "$@")"}},
       .status = 0,
       .check = [](const fs::path& dir,
                   const Bytes& patch) { EXPECT_EQ(read_file(dir / "p.ips"), patch); }},
  };
}

class PatchWrite : public ::testing::TestWithParam<PatchCase> {};

TEST_P(PatchWrite, FollowsZidazasRuleForItsOutput) {
  const PatchCase& c = GetParam();
  if (c.needs_root) {
    if (const std::string why = why_not_unprivileged(); !why.empty()) {
      GTEST_SKIP() << why;
    }
  }
  TempDir dir;
  const Bytes input = make_image(kExpectedSize, 41);
  write_file(dir / "zq.nes", input);
  const Bytes patch = patch_of_42(input);
  ASSERT_GT(patch.size(), kShortLimit);
  c.setup(dir.path());
  RunOptions options = c.options;
  options.program = ZIDAZA_SPOILER_EXE;
  const RunResult result =
      run_program({"42", "--check-code", "--ips", "p.ips"}, dir.path(), options);
  EXPECT_EQ(result.status, c.status);
  if (c.status == 0) {
    EXPECT_TRUE(result.err.ends_with("p.ips written.\n")) << result.err;
  } else {
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  std::vector<std::string> files = list_dir(dir.path());
  std::erase_if(files, [](const std::string& name) { return name.starts_with("p.ips.zidaza-"); });
  EXPECT_EQ(files, c.files);
  c.check(dir.path(), patch);
  EXPECT_EQ(read_file(dir / "zq.nes"), input) << "the input changed";
}

INSTANTIATE_TEST_SUITE_P(SpoilerFiles, PatchWrite, ::testing::ValuesIn(patch_cases()),
                         [](const ::testing::TestParamInfo<PatchCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The output that leads to a block device (here one over zq.nes itself) is
// refused before anything is opened.
TEST(SpoilerFiles, APatchOntoABlockDeviceIsRefused) {
  if (::geteuid() != 0 || std::system("losetup --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "loop devices need root and losetup";
  }
  TempDir dir;
  const Bytes input = make_image(kExpectedSize, 43);
  write_file(dir / "zq.nes", input);
  std::string loop;
  if (FILE* pipe = ::popen(("losetup -f --show '" + (dir / "zq.nes").string() + "'").c_str(), "r");
      pipe != nullptr) {
    char buffer[128] = {};
    if (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
      loop = buffer;
    }
    ::pclose(pipe);
  }
  if (!loop.empty() && loop.back() == '\n') {
    loop.pop_back();
  }
  if (loop.empty()) {
    GTEST_SKIP() << "no loop device can be set up here";
  }
  fs::create_symlink(loop, dir / "p.ips");
  const RunResult result = run_program({"42", "--check-code", "--ips", "p.ips"}, dir.path(),
                                       {.program = ZIDAZA_SPOILER_EXE});
  std::system(("losetup -d '" + loop + "'").c_str());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, failure("cannot write p.ips: it is a block device; nothing was written"));
  EXPECT_EQ(read_file(dir / "zq.nes"), input) << "the input changed";
}

struct InputCase {
  const char* name;
  std::vector<std::string> args;
  // Puts the unmeasurable input in place.
  std::function<void(const fs::path& dir)> setup;
  std::string err;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class UnmeasurableInput : public ::testing::TestWithParam<InputCase> {};

// An input whose length cannot be known before it is read is refused at
// once, never waited on.
TEST_P(UnmeasurableInput, IsRefusedAtOnce) {
  const InputCase& c = GetParam();
  TempDir dir;
  c.setup(dir.path());
  const std::vector<std::string> before = list_dir(dir.path());
  const RunResult result = run_program(
      c.args, dir.path(), {.command_prefix = {"timeout", "20"}, .program = ZIDAZA_SPOILER_EXE});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(list_dir(dir.path()), before);
}

const std::string kNoLength = text_of(ESPIPE);

INSTANTIATE_TEST_SUITE_P(
    SpoilerFiles, UnmeasurableInput,
    ::testing::Values(
        InputCase{
            "image_a_fifo_without_a_writer",
            {"--image", "f.nes"},
            [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "f.nes").c_str(), 0644), 0); },
            failure("cannot read f.nes: " + kNoLength)},
        InputCase{"image_a_link_to_dev_urandom",
                  {"--image", "u.nes"},
                  [](const fs::path& dir) { fs::create_symlink("/dev/urandom", dir / "u.nes"); },
                  failure("cannot read u.nes: " + kNoLength)},
        InputCase{
            "patch_against_a_fifo",
            {"42", "--ips", "p.ips"},
            [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "zq.nes").c_str(), 0644), 0); },
            failure("cannot read zq.nes, which the patch is made against: " + kNoLength)}),
    [](const ::testing::TestParamInfo<InputCase>& param_info) {
      return std::string(param_info.param.name);
    });

struct StandardOutputCase {
  const char* name;
  std::vector<std::string> args;
  // The shell's redirection of standard output.
  const char* redirect;
  std::string err;
};

// Standard output a pipe whose only reader is gone before the program
// starts: a FIFO of the test's folder, opened for reading and writing (which
// never waits), made standard output, then closed for reading and removed,
// so that the first write meets no reader, every time.
constexpr const char* kReaderGone = "3<>gone >gone 3<&- && rm gone";

void PrintTo(const StandardOutputCase& c, std::ostream* os) { *os << c.name; }

class UnwritableOutput : public ::testing::TestWithParam<StandardOutputCase> {};

// A standard output that is closed, full (a device like /dev/full, made in
// the test's own directory) or a pipe without reader fails the run with a
// message, whatever was asked for.
TEST_P(UnwritableOutput, FailsWithAMessage) {
  const StandardOutputCase& c = GetParam();
  if (::geteuid() != 0) {
    GTEST_SKIP() << "mknod needs root";
  }
  TempDir dir;
  write_file(dir / "zq.nes", make_image(kExpectedSize, 47));
  ASSERT_EQ(::mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0)
      << std::strerror(errno);
  // A FIFO is made for the case whose reader is gone; the others leave it
  // unused and remove it.
  ASSERT_EQ(::mkfifo((dir / "gone").c_str(), 0600), 0) << std::strerror(errno);
  const std::string redirect = c.redirect;
  const std::string shell = redirect == kReaderGone
                                ? std::string("exec ") + kReaderGone + R"( && exec "$0" "$@")"
                                : std::string(R"(rm gone && exec "$0" "$@" )") + c.redirect;
  const RunResult result = run_program(
      c.args, dir.path(), {.command_prefix = {"sh", "-c", shell}, .program = ZIDAZA_SPOILER_EXE});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"full", "zq.nes"}));
}

const std::string kFull = text_of(ENOSPC);
const std::string kClosed = text_of(EBADF);
const std::string kBroken = text_of(EPIPE);
// The notes of seed 42 that go to standard error with --csv, --json and
// --check-code.
const std::string kNotesOf42 = "Your seed number is: 42\nCheck code: 94E21887\n";

INSTANTIATE_TEST_SUITE_P(
    SpoilerFiles, UnwritableOutput,
    ::testing::Values(
        StandardOutputCase{"help_into_a_full_device",
                           {"--help"},
                           ">full",
                           "zidaza-spoiler: cannot write the text asked for: " + kFull + "\n"},
        StandardOutputCase{"version_into_a_full_device",
                           {"--version"},
                           ">full",
                           "zidaza-spoiler: cannot write the text asked for: " + kFull + "\n"},
        StandardOutputCase{"table_into_a_full_device",
                           {"42"},
                           ">full",
                           "zidaza-spoiler: cannot write the spoiler: " + kFull + "\n"},
        StandardOutputCase{"help_closed",
                           {"--help"},
                           ">&-",
                           "zidaza-spoiler: cannot write the text asked for: " + kClosed + "\n"},
        StandardOutputCase{"version_closed",
                           {"--version"},
                           ">&-",
                           "zidaza-spoiler: cannot write the text asked for: " + kClosed + "\n"},
        StandardOutputCase{
            "csv_closed",
            {"42", "--csv"},
            ">&-",
            kNotesOf42 + "zidaza-spoiler: cannot write the spoiler: " + kClosed + "\n"},
        StandardOutputCase{"table_reader_gone",
                           {"42"},
                           kReaderGone,
                           "zidaza-spoiler: cannot write the spoiler: " + kBroken + "\n"},
        StandardOutputCase{
            "csv_reader_gone",
            {"42", "--csv"},
            kReaderGone,
            kNotesOf42 + "zidaza-spoiler: cannot write the spoiler: " + kBroken + "\n"},
        StandardOutputCase{
            "json_reader_gone",
            {"42", "--json"},
            kReaderGone,
            kNotesOf42 + "zidaza-spoiler: cannot write the spoiler: " + kBroken + "\n"},
        StandardOutputCase{
            "check_code_reader_gone",
            {"42", "--check-code"},
            kReaderGone,
            kNotesOf42 + "zidaza-spoiler: cannot write the spoiler: " + kBroken + "\n"},
        StandardOutputCase{"help_reader_gone",
                           {"--help"},
                           kReaderGone,
                           "zidaza-spoiler: cannot write the text asked for: " + kBroken + "\n"}),
    [](const ::testing::TestParamInfo<StandardOutputCase>& param_info) {
      return std::string(param_info.param.name);
    });

// With standard output closed, the patch's temporary file would take
// descriptor 1 and the table would be written into it: the patch holds only
// the patch, and the run fails for its lost output.
TEST(SpoilerFiles, AClosedStandardOutputNeverReachesThePatch) {
  TempDir dir;
  const Bytes input = make_image(kExpectedSize, 53);
  write_file(dir / "zq.nes", input);
  const Bytes patch = patch_of_42(input);
  const RunResult result =
      run_program({"42", "--ips", "p.ips"}, dir.path(),
                  {.standard_output = StandardOutput::closed, .program = ZIDAZA_SPOILER_EXE});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "zidaza-spoiler: cannot write the spoiler: " + kClosed + "\n");
  EXPECT_EQ(read_file(dir / "p.ips"), patch);
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"p.ips", "zq.nes"}));
}

// The entries under `dir`, folders and files, as paths relative to it in
// order; links are listed, never followed.
std::vector<std::string> tree(const fs::path& dir) {
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    entries.push_back(entry.path().lexically_relative(dir).string());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The folders and files of a whole pack in `dir`, as tree lists them.
std::vector<std::string> whole_pack(const std::string& dir) {
  std::vector<std::string> entries = {dir};
  for (const char* entry :
       {"images", "images/k0.png", "images/k1.png", "images/k7.png", "images/k9.png",
        "images/map.png", "items", "items/items.json", "layouts", "layouts/tracker.json",
        "locations", "locations/locations.json", "manifest.json", "maps", "maps/maps.json",
        "scripts", "scripts/init.lua"}) {
    entries.push_back(dir + "/" + entry);
  }
  return entries;
}

std::vector<std::string> with(std::vector<std::string> entries,
                              const std::vector<std::string>& more) {
  entries.insert(entries.end(), more.begin(), more.end());
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The entries less the pictures under pack/images, which a listing that
// never follows links does not reach when images is one.
std::vector<std::string> without_pictures(std::vector<std::string> entries) {
  std::erase_if(entries,
                [](const std::string& entry) { return entry.starts_with("pack/images/"); });
  return entries;
}

const Bytes kOther(25, 0x44);

struct PackCase {
  const char* name;
  // The folder given to --poptracker.
  std::string pack = "pack";
  // Makes the case's files beside zq.nes.
  std::function<void(const fs::path& dir)> setup = [](const fs::path&) {};
  RunOptions options = {};
  // Mounts a tmpfs of this size (bytes) at fs/ in the test's folder.
  std::uint64_t tmpfs_size = 0;
  bool needs_root = false;
  int status = 1;
  // Standard error on failure: its start and its end, or exactly when
  // `err_end` is empty.
  std::string err = {};
  std::string err_end = {};
  // What tree lists afterwards, zq.nes left out.
  std::vector<std::string> entries = {};
  std::function<void(const fs::path& dir)> check = [](const fs::path&) {};
};

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

std::vector<PackCase> pack_cases() {
  const std::string written = "; nothing was written.\n";
  const auto expect_other = [](const char* name) {
    return [name](const fs::path& dir) { EXPECT_EQ(read_file(dir / name), kOther) << name; };
  };
  return {
      // A nearly full file system: some files fit, a later one does not;
      // none of them stays, nor the folders the run made.
      {.name = "nearly_full_file_system",
       .pack = "fs/pack",
       .tmpfs_size = 3 * 4096,
       .needs_root = true,
       .err = "zidaza-spoiler: cannot write fs/pack/",
       .err_end = text_of(ENOSPC) + written,
       .entries = {"fs"}},
      // The file-size limit, its signal at the default action, over the
      // larger files; the first ones fit.
      {.name = "file_size_limit",
       .options = {.file_size_limit = 2000, .size_signal = SizeSignal::default_action},
       .err = "zidaza-spoiler: cannot write pack/",
       .err_end = text_of(EFBIG) + written,
       .entries = {}},
      // The same over a pack of an earlier version: it keeps its files.
      {.name = "file_size_limit_over_a_previous_pack",
       .setup =
           [](const fs::path& dir) {
             fs::create_directories(dir / "pack" / "scripts");
             write_file(dir / "pack" / "manifest.json", kOther);
             write_file(dir / "pack" / "scripts" / "init.lua", kOther);
           },
       .options = {.file_size_limit = 2000, .size_signal = SizeSignal::default_action},
       .err = "zidaza-spoiler: cannot write pack/",
       .err_end = text_of(EFBIG) + written,
       .entries = {"pack", "pack/manifest.json", "pack/scripts", "pack/scripts/init.lua"},
       .check =
           [](const fs::path& dir) {
             EXPECT_EQ(read_file(dir / "pack" / "manifest.json"), kOther);
             EXPECT_EQ(read_file(dir / "pack" / "scripts" / "init.lua"), kOther);
           }},
      // A folder in the way of the last but four file.
      {.name = "a_folder_in_the_way",
       .setup = [](const fs::path& dir) { fs::create_directories(dir / "pack/images/map.png"); },
       .err = failure("cannot write pack/images/map.png: it is a folder; nothing was written"),
       .entries = {"pack", "pack/images", "pack/images/map.png"}},
      // A file in the way of a folder.
      {.name = "a_file_in_the_way_of_a_folder",
       .setup =
           [](const fs::path& dir) {
             fs::create_directory(dir / "pack");
             write_file(dir / "pack" / "maps", kOther);
           },
       .err = failure("cannot write pack/maps/maps.json: " + text_of(ENOTDIR) +
                      "; nothing was written"),
       .entries = {"pack", "pack/maps"},
       .check = expect_other("pack/maps")},
      // A file of the pack that is a link out of its folder: refused
      // before anything is made, the file it leads to untouched.
      {.name = "a_file_linked_out_of_the_pack",
       .setup =
           [](const fs::path& dir) {
             write_file(dir / "other.json", kOther);
             fs::create_directories(dir / "pack" / "maps");
             fs::create_symlink("../../other.json", dir / "pack" / "maps" / "maps.json");
           },
       .err = "zidaza-spoiler: "
              "pack/maps/maps.json is a link that leads out of pack (to ",
       .err_end = "other.json), and nothing of the pack is written outside its folder" + written,
       .entries = {"other.json", "pack", "pack/maps", "pack/maps/maps.json"},
       .check = expect_other("other.json")},
      // The same for a link to zq.nes, and for a dangling link, whose
      // target a write would create outside.
      {.name = "a_file_linked_to_zq_nes",
       .setup =
           [](const fs::path& dir) {
             fs::create_directory(dir / "pack");
             fs::create_symlink("../zq.nes", dir / "pack" / "manifest.json");
           },
       .err = "zidaza-spoiler: "
              "pack/manifest.json is a link that leads out of pack (to ",
       .err_end = "zq.nes), and nothing of the pack is written outside its folder" + written,
       .entries = {"pack", "pack/manifest.json"}},
      {.name = "a_dangling_link_out_of_the_pack",
       .setup =
           [](const fs::path& dir) {
             fs::create_directory(dir / "pack");
             fs::create_symlink("../made.json", dir / "pack" / "manifest.json");
           },
       .err = "zidaza-spoiler: "
              "pack/manifest.json is a link that leads out of pack (to ",
       .err_end = "made.json), and nothing of the pack is written outside its folder" + written,
       .entries = {"pack", "pack/manifest.json"}},
      // A folder of the pack that is a link out of it.
      {.name = "a_folder_linked_out_of_the_pack",
       .setup =
           [](const fs::path& dir) {
             fs::create_directories(dir / "pack");
             fs::create_directory(dir / "elsewhere");
             fs::create_directory_symlink("../elsewhere", dir / "pack" / "images");
           },
       .err = "zidaza-spoiler: "
              "pack/images is a link that leads out of pack (to ",
       .err_end = "elsewhere), and nothing of the pack is written outside its folder" + written,
       .entries = {"elsewhere", "pack", "pack/images"}},
      // The folder's name may end in "/" or "/."; and the folder itself
      // may be a link, which is the user's own choice of where it goes.
      {.name = "a_folder_name_ending_in_a_slash",
       .pack = "pack/",
       .status = 0,
       .entries = whole_pack("pack")},
      {.name = "a_folder_name_ending_in_a_dot",
       .pack = "./pack/.",
       .status = 0,
       .entries = whole_pack("pack")},
      {.name = "a_folder_that_is_a_link",
       .pack = "tracker",
       .setup =
           [](const fs::path& dir) {
             fs::create_directory(dir / "pack");
             fs::create_directory_symlink("pack", dir / "tracker");
           },
       .status = 0,
       .entries = with(whole_pack("pack"), {"tracker"})},
      // A link that stays inside the pack's folder is followed.
      {.name = "a_folder_linked_inside_the_pack",
       .setup =
           [](const fs::path& dir) {
             fs::create_directories(dir / "pack" / "pictures");
             fs::create_directory_symlink("pictures", dir / "pack" / "images");
           },
       .status = 0,
       .entries = with(without_pictures(whole_pack("pack")),
                       {"pack/pictures", "pack/pictures/k0.png", "pack/pictures/k1.png",
                        "pack/pictures/k7.png", "pack/pictures/k9.png", "pack/pictures/map.png"}),
       .check = [](const fs::path& dir) { EXPECT_TRUE(fs::is_symlink(dir / "pack" / "images")); }},
      // The pack in the working directory, its manifest a hard link to
      // zq.nes: the input is never written over.
      {.name = "a_hard_link_to_zq_nes",
       .pack = ".",
       .setup =
           [](const fs::path& dir) { fs::create_hard_link(dir / "zq.nes", dir / "manifest.json"); },
       .err =
           failure("cannot write ./manifest.json: it is the input zq.nes, which is never written "
                   "over; nothing was written"),
       .entries = {"manifest.json"}},
      // A file of the pack that is a hard link to another file: replaced by
      // the replacing write, the other name keeps its bytes.
      {.name = "a_hard_link_to_another_file",
       .setup =
           [](const fs::path& dir) {
             write_file(dir / "other.json", kOther);
             fs::create_directories(dir / "pack" / "items");
             fs::create_hard_link(dir / "other.json", dir / "pack" / "items" / "items.json");
           },
       .status = 0,
       .entries = with(whole_pack("pack"), {"other.json"}),
       .check =
           [](const fs::path& dir) {
             EXPECT_EQ(read_file(dir / "other.json"), kOther);
             EXPECT_NE(read_file(dir / "pack" / "items" / "items.json"), kOther);
           }},
      // The user's own read-only file of an earlier pack: refused as the
      // patch's is, and nothing written.
      {.name = "own_read_only_file",
       .setup =
           [](const fs::path& dir) {
             fs::create_directories(dir / "pack" / "layouts");
             write_file(dir / "pack" / "layouts" / "tracker.json", kOther);
             fs::permissions(dir / "pack" / "layouts" / "tracker.json",
                             static_cast<fs::perms>(0444));
             for (const char* path : {"", "pack", "pack/layouts", "pack/layouts/tracker.json"}) {
               give_to_unprivileged_user(dir / path);
             }
           },
       .options = {.user = RunAs::unprivileged},
       .needs_root = true,
       .err = failure("cannot write pack/layouts/tracker.json: " + text_of(EACCES) +
                      "; nothing was written"),
       .entries = {"pack", "pack/layouts", "pack/layouts/tracker.json"},
       .check = expect_other("pack/layouts/tracker.json")},
      // The user's own file in a folder of root's, where no temporary file
      // can be made: it would be written in place before the others are
      // complete, so it is refused.
      {.name = "own_file_in_a_folder_the_user_may_not_write",
       .setup =
           [](const fs::path& dir) {
             fs::create_directories(dir / "pack" / "layouts");
             write_file(dir / "pack" / "layouts" / "tracker.json", kOther);
             for (const char* path : {"", "pack", "pack/layouts/tracker.json"}) {
               give_to_unprivileged_user(dir / path);
             }
           },
       .options = {.user = RunAs::unprivileged},
       .needs_root = true,
       .err = failure("cannot write pack/layouts/tracker.json: no temporary file can be made "
                      "beside it (" +
                      text_of(EACCES) +
                      "), and the pack's files take their names together; nothing was written"),
       .entries = {"pack", "pack/layouts", "pack/layouts/tracker.json"},
       .check = expect_other("pack/layouts/tracker.json")},
      // The third rename refused: the two files before it are in place,
      // and named. By whichever call the C library (or, under an emulator,
      // the build machine's) makes of it: aarch64 has no rename.
      {.name = "third_rename_refused",
       .options = {.command_prefix = {"strace", "-o", "/dev/null", "-qq", "-E",
                                      "ASAN_OPTIONS=detect_leaks=0", "-e",
                                      "trace=rename,renameat,renameat2", "-e",
                                      "inject=rename,renameat,renameat2:error=EPERM:when=3"}},
       .err = failure("cannot put pack/items/items.json in place: " + text_of(EPERM) +
                      "; pack/manifest.json and pack/scripts/init.lua have the new pack's bytes "
                      "already, the other files are as they were"),
       .entries = {"pack", "pack/manifest.json", "pack/scripts", "pack/scripts/init.lua"}},
  };
}

class PackWrite : public ::testing::TestWithParam<PackCase> {};

// The pack is one output: written whole, or nothing of it is left that this
// run made, and never through a link out of its folder.
TEST_P(PackWrite, IsOneOutput) {
  const PackCase& c = GetParam();
  if (c.needs_root) {
    if (const std::string why = why_not_unprivileged(); !why.empty()) {
      GTEST_SKIP() << why;
    }
  }
  if (c.options.command_prefix.size() > 0 && c.options.command_prefix[0] == "strace" &&
      std::system("strace -V >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "strace is missing";
  }
  TempDir dir;
  const Bytes input = make_image(kExpectedSize, 61);
  write_file(dir / "zq.nes", input);
  if (c.tmpfs_size != 0) {
    fs::create_directory(dir / "fs");
    const std::string size = "size=" + std::to_string(c.tmpfs_size);
    ASSERT_EQ(::mount("tmpfs", (dir / "fs").c_str(), "tmpfs", 0, size.c_str()), 0)
        << std::strerror(errno);
  }
  c.setup(dir.path());
  RunOptions options = c.options;
  options.program = ZIDAZA_SPOILER_EXE;
  const RunResult result = run_program({"--poptracker", c.pack}, dir.path(), options);
  EXPECT_EQ(result.status, c.status) << result.err;
  if (c.status == 0) {
    EXPECT_EQ(result.err, "");
  } else {
    EXPECT_EQ(result.out, "");
    if (c.err_end.empty()) {
      EXPECT_EQ(result.err, c.err);
    } else {
      EXPECT_TRUE(result.err.starts_with(c.err) && result.err.ends_with(c.err_end))
          << result.err << "is not " << c.err << "..." << c.err_end;
    }
  }
  std::vector<std::string> entries = tree(dir.path());
  std::erase(entries, "zq.nes");
  EXPECT_EQ(entries, c.entries);
  c.check(dir.path());
  EXPECT_EQ(read_file(dir / "zq.nes"), input) << "the input changed";
  if (c.tmpfs_size != 0) {
    EXPECT_EQ(::umount2((dir / "fs").c_str(), MNT_DETACH), 0) << std::strerror(errno);
  }
}

INSTANTIATE_TEST_SUITE_P(SpoilerFiles, PackWrite, ::testing::ValuesIn(pack_cases()),
                         [](const ::testing::TestParamInfo<PackCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// A file flag given twice would silently drop the first file.
TEST(SpoilerFiles, AFileFlagGivenTwiceIsRefused) {
  TempDir dir;
  write_file(dir / "zq.nes", make_image(kExpectedSize, 59));
  for (const std::string flag : {"--ips", "--image"}) {
    const std::vector<std::string> args =
        flag == "--ips" ? std::vector<std::string>{"42", "--ips", "a.ips", "--ips", "b.ips"}
                        : std::vector<std::string>{"--image", "zq.nes", "--image", "zq.nes"};
    const RunResult result = run_program(args, dir.path(), {.program = ZIDAZA_SPOILER_EXE});
    EXPECT_EQ(result.status, 1) << flag;
    EXPECT_EQ(result.out, "") << flag;
    EXPECT_TRUE(result.err.starts_with("zidaza-spoiler: " + flag + " can be given only once\n"))
        << result.err;
  }
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"zq.nes"});
}

}  // namespace
}  // namespace zidaza::testing
