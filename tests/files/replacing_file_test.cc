#include "files/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zidaza::files {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::list_dir;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

const Bytes kOld(10, 0x11);
const Bytes kNew(300, 0x77);

struct SettleCase {
  const char* name;
  // Makes what "out" is in `dir`; "in" is the run's input.
  std::function<void(const fs::path& dir)> setup;
  WriteFailure failure;
  int cause;
  // The entries of `dir` after a failed settle, or after the commit.
  std::vector<std::string> files;
  // What "out" (or the file it leads to) holds afterwards, when it is one.
  Bytes content;
};

void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.name; }

std::vector<SettleCase> settle_cases() {
  return {
      {"missing_gets_the_bytes",
       [](const fs::path&) {},
       WriteFailure::none,
       0,
       {"in", "out"},
       kNew},
      {"regular_replaced",
       [](const fs::path& dir) { write_file(dir / "out", kOld); },
       WriteFailure::none,
       0,
       {"in", "out"},
       kNew},
      {"link_to_the_input_refused",
       [](const fs::path& dir) { fs::create_symlink("in", dir / "out"); },
       WriteFailure::input,
       0,
       {"in", "out"},
       kOld},
      {"hard_link_to_the_input_refused",
       [](const fs::path& dir) { fs::create_hard_link(dir / "in", dir / "out"); },
       WriteFailure::input,
       0,
       {"in", "out"},
       kOld},
      {"directory_fails_to_open",
       [](const fs::path& dir) { fs::create_directory(dir / "out"); },
       WriteFailure::open,
       EISDIR,
       {"in", "out"},
       {}},
      {"fifo_without_a_reader_fails_to_open",
       [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "out").c_str(), 0600), 0); },
       WriteFailure::open,
       ENXIO,
       {"in", "out"},
       {}},
      {"missing_directory_fails_to_open",
       [](const fs::path& dir) { fs::create_symlink("nowhere/out", dir / "out"); },
       WriteFailure::open,
       ENOENT,
       {"in", "out"},
       {}},
  };
}

class Settle : public ::testing::TestWithParam<SettleCase> {};

TEST_P(Settle, RefusesOrWritesByTheRule) {
  const SettleCase& c = GetParam();
  TempDir dir;
  write_file(dir / "in", kOld);
  c.setup(dir.path());
  const std::optional<FileStatus> input = file_status(dir / "in", Links::follow);
  ASSERT_TRUE(input);
  const std::vector<FileId> inputs = {input->id};
  {
    ReplacingFile file(dir / "out");
    const WriteResult settled = file.settle(inputs);
    EXPECT_EQ(settled.failure, c.failure);
    EXPECT_EQ(settled.cause, c.cause) << std::strerror(settled.cause);
    if (settled.ok()) {
      const WriteResult committed = file.commit(kNew);
      EXPECT_TRUE(committed.ok()) << std::strerror(committed.cause);
    }
  }
  EXPECT_EQ(list_dir(dir.path()), c.files);
  EXPECT_EQ(read_file(dir / "in"), kOld) << "the input changed";
  if (!c.content.empty()) {
    EXPECT_EQ(read_file(dir / "out"), c.content);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Settle, ::testing::ValuesIn(settle_cases()),
                         [](const ::testing::TestParamInfo<SettleCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Settled but never committed (a run that failed or was stopped between
// the two): the temporary file goes, and the name keeps what it held.
TEST(ReplacingFile, DestroyedBeforeTheCommitLeavesTheNameAsItWas) {
  for (const bool previous : {false, true}) {
    TempDir dir;
    if (previous) {
      write_file(dir / "out", kOld);
    }
    {
      ReplacingFile file(dir / "out");
      ASSERT_TRUE(file.settle({}).ok());
      EXPECT_EQ(list_dir(dir.path()).size(), previous ? 2U : 1U) << "no temporary file made";
    }
    EXPECT_EQ(list_dir(dir.path()),
              previous ? std::vector<std::string>{"out"} : std::vector<std::string>{});
    if (previous) {
      EXPECT_EQ(read_file(dir / "out"), kOld);
    }
  }
}

// Written but not yet put in place: the name keeps what it held, the
// temporary file holds the whole bytes, and only put_in_place gives them the
// name; destroyed before that, the temporary file goes.
TEST(ReplacingFile, WrittenBytesWaitForPutInPlace) {
  for (const bool put : {false, true}) {
    TempDir dir;
    write_file(dir / "out", kOld);
    {
      ReplacingFile file(dir / "out");
      ASSERT_TRUE(file.settle({}).ok());
      ASSERT_TRUE(file.write(kNew).ok());
      EXPECT_EQ(read_file(dir / "out"), kOld) << "the name changed before put_in_place";
      ASSERT_FALSE(file.temporary().empty());
      EXPECT_EQ(read_file(file.temporary()), kNew);
      if (put) {
        EXPECT_TRUE(file.put_in_place().ok());
      }
    }
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"out"}) << put;
    EXPECT_EQ(read_file(dir / "out"), put ? kNew : kOld) << put;
  }
}

// Put in place without a write, or twice after a settle, changes nothing.
TEST(ReplacingFile, PutInPlaceWithoutWriteFails) {
  TempDir dir;
  write_file(dir / "out", kOld);
  ReplacingFile file(dir / "out");
  ASSERT_TRUE(file.settle({}).ok());
  EXPECT_FALSE(file.put_in_place().ok());
  EXPECT_EQ(read_file(dir / "out"), kOld);
}

// An output name as long as a name can be still gets a temporary file beside
// it, whose name must be shorter than "<name>.zidaza-<process id>-<count>.tmp"
// to fit. The previous file is replaced, not written in place: its other
// name keeps the old bytes.
TEST(ReplacingFile, NameOfTheLongestLengthGetsATemporaryFile) {
  const std::string name(NAME_MAX, 'n');
  for (const bool previous : {false, true}) {
    SCOPED_TRACE(previous ? "previous file" : "no previous file");
    TempDir dir;
    std::vector<std::string> files = {name};
    if (previous) {
      write_file(dir / name, kOld);
      fs::create_hard_link(dir / name, dir / "kept");
      files.emplace_back("kept");
    }
    std::sort(files.begin(), files.end());
    {
      ReplacingFile file(dir / name);
      const WriteResult settled = file.settle({});
      ASSERT_TRUE(settled.ok()) << std::strerror(settled.cause);
      EXPECT_EQ(list_dir(dir.path()).size(), files.size() + (previous ? 1U : 0U))
          << "no temporary file made";
      const WriteResult committed = file.commit(kNew);
      EXPECT_TRUE(committed.ok()) << std::strerror(committed.cause);
    }
    EXPECT_EQ(list_dir(dir.path()), files);
    EXPECT_EQ(read_file(dir / name), kNew);
    if (previous) {
      EXPECT_EQ(read_file(dir / "kept"), kOld) << "written in place";
    }
  }
}

// A commit without a successful settle writes nothing.
TEST(ReplacingFile, CommitWithoutSettleFails) {
  TempDir dir;
  ReplacingFile file(dir / "out");
  EXPECT_FALSE(file.commit(kNew).ok());
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{});
}

// The links at the end of a name are followed as the kernel follows them:
// each relative to its own directory, a dangling one to where its target
// would be made, and no more than 40 of them.
TEST(FinalTarget, FollowsTheLinksAtTheEndOfAName) {
  TempDir dir;
  fs::create_directory(dir / "sub");
  write_file(dir / "sub" / "file", kOld);
  fs::create_symlink("sub/file", dir / "one");
  fs::create_symlink("../one", dir / "sub" / "two");
  fs::create_symlink("nowhere", dir / "dangling");
  EXPECT_EQ(final_target(dir / "sub" / "file"), dir / "sub" / "file");
  EXPECT_EQ(final_target(dir / "one"), dir / "sub" / "file");
  // Read relative to the directory of each link, not made canonical.
  EXPECT_EQ(final_target(dir / "sub" / "two"), dir / "sub" / ".." / "sub" / "file");
  EXPECT_EQ(final_target(dir / "dangling"), dir / "nowhere");
  EXPECT_EQ(final_target(dir / "missing"), dir / "missing");

  // A chain of 40 links is followed to its end; one of 41 is a loop.
  fs::create_symlink("sub/file", dir / "link0");
  for (int i = 1; i <= 40; ++i) {
    fs::create_symlink("link" + std::to_string(i - 1), dir / ("link" + std::to_string(i)));
  }
  EXPECT_EQ(final_target(dir / "link39"), dir / "sub" / "file");
  errno = 0;
  EXPECT_EQ(final_target(dir / "link40"), std::nullopt);
  EXPECT_EQ(errno, ELOOP);

  fs::create_symlink("loop", dir / "loop");
  errno = 0;
  EXPECT_EQ(final_target(dir / "loop"), std::nullopt);
  EXPECT_EQ(errno, ELOOP);
}

}  // namespace
}  // namespace zidaza::files
