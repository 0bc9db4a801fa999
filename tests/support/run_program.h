// Runs the built program as a user would, in a directory of the test's
// choosing, and captures what it shows.
#ifndef ZIDAZA_TESTS_SUPPORT_RUN_PROGRAM_H
#define ZIDAZA_TESTS_SUPPORT_RUN_PROGRAM_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zidaza::testing {

struct RunResult {
  // The exit status, or -1 when the program did not exit normally.
  int status = -1;
  std::string out;
  std::string err;
};

// The program under test: the ZIDAZA_EXE environment setting, else the
// build's own executable. ZIDAZA_EXE_WRAPPER, when set, is a command put in
// front of it (for example "wine" for the Windows build).
std::string program_path();

// Who the program runs as.
enum class RunAs {
  // The test's own user.
  caller,
  // The unprivileged user and group 65534 with no supplementary groups, so
  // that file permissions hold even when the tests run as root. Needs root.
  unprivileged,
};

struct RunOptions {
  RunAs user = RunAs::caller;
  // When non-zero, the largest file in bytes that the program may write
  // (RLIMIT_FSIZE), with SIGXFSZ ignored so that a write beyond it comes up
  // short with EFBIG instead of killing the program. The limit binds the
  // captured standard output and error as well.
  std::uint64_t file_size_limit = 0;
  // A command put in front of the program, such as strace with a fault to
  // inject; empty for none.
  std::vector<std::string> prefix = {};
};

// Runs the program with `args` (its own name is added) in `dir`, with no
// standard input, and returns its status and both output streams. The limits
// and the user of `options` are set in the child before the program starts;
// the child ends with status 127 when it cannot set them.
RunResult run_program(const std::vector<std::string>& args, const std::filesystem::path& dir,
                      const RunOptions& options = {});

// The user and group that RunAs::unprivileged runs the program as.
inline constexpr unsigned UNPRIVILEGED_ID = 65534;

// Returns why the program cannot be run as RunAs::unprivileged here, or an
// empty text when it can.
std::string why_not_unprivileged();

// The text as the program's console shows it: on a Windows build standard
// output is in text mode (ZIDAZA_EXPECT_CRLF=1), so every \n shows as \r\n.
std::string console_text(const std::string& text);

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_RUN_PROGRAM_H
