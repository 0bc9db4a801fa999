// Runs the built program as a user would, in a directory of the test's
// choosing, and captures what it shows.
#ifndef ZIDAZA_TESTS_SUPPORT_RUN_PROGRAM_H
#define ZIDAZA_TESTS_SUPPORT_RUN_PROGRAM_H

#include <chrono>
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

// Returns whether the programs under test run in an emulator (a cross
// build's, under qemu): a tracer then follows the emulator, whose system
// calls come at other moments than the program's own.
bool under_emulation();

// Who the program runs as.
enum class RunAs {
  // The test's own user.
  caller,
  // The unprivileged user and group 65534 with no supplementary groups, so
  // that file permissions hold even when the tests run as root. Needs root.
  unprivileged,
};

// What SIGXFSZ does when a write goes beyond the file-size limit; the
// program inherits it from the process that starts it.
enum class SizeSignal {
  // A write beyond the limit comes up short with EFBIG.
  ignored,
  // The signal ends the program, unless it ignores the signal itself.
  default_action,
};

// Where the program's standard output goes.
enum class StandardOutput {
  // Into a file, returned as RunResult::out.
  captured,
  // Nowhere: descriptor 1 is closed, as by the shell's >&-.
  closed,
  // To /dev/full, so that every write to it fails with ENOSPC.
  full,
  // Into a pipe whose reading end is closed before the program starts, so
  // that every write to it fails with EPIPE (or SIGPIPE ends the program).
  broken_pipe,
};

// When the child enters the run's directory.
enum class EnterDir {
  // After it became the user of RunOptions::user, who must be able to
  // reach the directory.
  as_the_user,
  // Before, so that the directory may lie inside one that the user cannot
  // search (as for a shell that was there when the permissions changed).
  before_switching_user,
};

struct RunOptions {
  RunAs user = RunAs::caller;
  // When non-zero, the largest file in bytes that the program may write
  // (RLIMIT_FSIZE). The limit binds the captured standard output and error
  // as well.
  std::uint64_t file_size_limit = 0;
  SizeSignal size_signal = SizeSignal::ignored;
  StandardOutput standard_output = StandardOutput::captured;
  EnterDir enter_dir = EnterDir::as_the_user;
  // Words put in front of the program (a tracer, say), run as the same user.
  std::vector<std::string> command_prefix = {};
  // Another of the build's programs to run (zidaza-spoiler, say); empty for
  // program_path().
  std::string program = {};
};

// How long a test waits for a state of a program it started (a line
// drawn, a file made, a system call reached) before it fails: long enough
// for a loaded machine and for an emulator.
inline constexpr std::chrono::minutes kStateDeadline{10};

// A program that start_program started and wait_for has not collected yet.
struct StartedProgram {
  int pid = -1;
  // Set once the program has been found to be finished.
  bool finished = false;
  int wait_status = 0;
  std::filesystem::path out_path;
  std::filesystem::path err_path;
  std::filesystem::path program_copy;
};

// Starts the program with `args` (its own name is added) in `dir`, with no
// standard input, and returns at once. Several may run at the same time in
// one directory: each has captures of its own, beside `dir`. The limits, the
// standard output and the user of `options` are set in the child before the
// program starts; the child ends with status 127 when it cannot set them.
StartedProgram start_program(const std::vector<std::string>& args, const std::filesystem::path& dir,
                             const RunOptions& options = {});

// Returns true once the started program has ended, without waiting.
bool has_finished(StartedProgram& program);

// Waits for the started program to end and returns its status and both
// output streams; the captures are removed.
RunResult wait_for(StartedProgram& program);

// Runs the program as start_program starts it and waits for it.
RunResult run_program(const std::vector<std::string>& args, const std::filesystem::path& dir,
                      const RunOptions& options = {});

// The user and group that RunAs::unprivileged runs the program as.
inline constexpr unsigned UNPRIVILEGED_ID = 65534;

// Returns why the program cannot be run as RunAs::unprivileged here, or an
// empty text when it can.
std::string why_not_unprivileged();

// Makes `path` belong to the user and group of RunAs::unprivileged; a
// failure fails the test.
void give_to_unprivileged_user(const std::filesystem::path& path);

// The text as the program's console shows it: on a Windows build standard
// output is in text mode (ZIDAZA_EXPECT_CRLF=1), so every \n shows as \r\n.
std::string console_text(const std::string& text);

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_RUN_PROGRAM_H
