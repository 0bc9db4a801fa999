// A command run through the shell with its standard error on a terminal of
// the test's own (a pseudo-terminal), where a program draws its progress, so
// that a test can wait for what is drawn before it acts (sends a signal,
// say) instead of waiting a fixed time.
#ifndef ZIDAZA_TESTS_SUPPORT_TERMINAL_RUN_H
#define ZIDAZA_TESTS_SUPPORT_TERMINAL_RUN_H

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "support/run_program.h"
#include "support/shell_run.h"

namespace zidaza::testing {

class TerminalRun {
 public:
  // Starts `command` through the shell in `dir`, with no standard input,
  // standard output into out.txt there and standard error on a new
  // pseudo-terminal in raw mode (written bytes arrive as they are). The
  // shell runs the command in its place (exec), so pid() is the command's.
  TerminalRun(const std::filesystem::path& dir, const std::string& command);
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  // Empty once started; else why the run could not start.
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }

  // Reads what the run draws until `seen` holds for all of it so far (true),
  // or the run ends or kStateDeadline passes first (false).
  bool wait_until_drawn(const std::function<bool(const std::string&)>& seen);

  // Sends `signal` to the run alone, as a terminal sends Ctrl-C to the
  // program in its foreground; false when it cannot be sent.
  bool send(int signal) const;

  // Waits for the run to end, reading what it draws: its exit status (-1
  // when a signal ended it, or when it did not end by kStateDeadline and was
  // killed), out.txt and all that was drawn.
  Shown finish();

 private:
  // Reads what is drawn, waiting up to `wait` for it: the bytes read, 0
  // when none came, -1 once none can come (the other side is closed).
  long read_drawn(std::chrono::milliseconds wait);
  bool ended();

  std::filesystem::path dir_;
  std::string error_;
  std::string drawn_;
  int terminal_ = -1;
  pid_t pid_ = -1;
  int wait_status_ = 0;
  bool reaped_ = false;
};

// The count drawn right before the last `words` in `drawn` (digits, with
// commas between groups: "1,234" is 1234), as in the last of the progress
// lines that redraw themselves; -1 when `words` was not drawn after a count.
long long count_before(const std::string& drawn, const std::string& words);

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_TERMINAL_RUN_H
