/*
 * Forks a shell whose standard error is one side of a pseudo-terminal and collects what it draws
 * from the other side. The constructor leaves a failure in error_, which the waiting methods check
 * first. Both of them alternate ended, which collects the child's status once, with read_drawn,
 * which appends to drawn_, so text read during a wait is still in finish's result. After the child
 * is reaped its pid may belong to another process, so reaped_ bars further signals.
 */
#include "support/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zidaza::testing {

TerminalRun::TerminalRun(const std::filesystem::path& dir, const std::string& command) : dir_(dir) {
  terminal_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0) {
    error_ = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
    return;
  }
  const char* name = ptsname(terminal_);
  const int side = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (side < 0) {
    error_ = std::string("cannot open the pseudo-terminal's other side: ") + std::strerror(errno);
    return;
  }
  // Raw, so that a \n stays a \n and nothing drawn is held back or echoed.
  termios mode{};
  if (tcgetattr(side, &mode) == 0) {
    cfmakeraw(&mode);
    tcsetattr(side, TCSANOW, &mode);
  }
  const std::string line = "cd '" + dir.string() + "' && exec " + command + " </dev/null >out.txt";
  pid_ = fork();
  if (pid_ == 0) {
    // The copy made by dup2 lacks close-on-exec, so descriptor 2 alone carries the terminal into
    // the shell.
    if (dup2(side, STDERR_FILENO) < 0) {
      _exit(127);
    }
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Saved first because close may overwrite fork's errno.
  const int cause = errno;
  // While the parent held this side open, reading would never report that the run had closed it.
  close(side);
  if (pid_ < 0) {
    error_ = std::string("cannot start the run: ") + std::strerror(cause);
  }
}

TerminalRun::~TerminalRun() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &wait_status_, 0);
  }
  if (terminal_ >= 0) {
    close(terminal_);
  }
}

long TerminalRun::read_drawn(std::chrono::milliseconds wait) {
  pollfd ready{terminal_, POLLIN, 0};
  const int events = poll(&ready, 1, static_cast<int>(wait.count()));
  if (events < 0) {
    return errno == EINTR ? 0 : -1;
  }
  if (events == 0) {
    return 0;
  }
  char buffer[4096];
  // A hangup also wakes poll, so this read can fail with nothing drawn.
  const ssize_t got = read(terminal_, buffer, sizeof buffer);
  if (got > 0) {
    drawn_.append(buffer, static_cast<std::size_t>(got));
    return static_cast<long>(got);
  }
  // EIO once every holder of the other side has closed it.
  return got < 0 && (errno == EINTR || errno == EAGAIN) ? 0 : -1;
}

bool TerminalRun::ended() {
  // With WNOHANG, waitpid returns 0 while the child still runs.
  if (!reaped_ && pid_ > 0 && waitpid(pid_, &wait_status_, WNOHANG) == pid_) {
    reaped_ = true;
  }
  return reaped_;
}

bool TerminalRun::wait_until_drawn(const std::function<bool(const std::string&)>& seen) {
  if (!error_.empty()) {
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kStateDeadline;
  while (!seen(drawn_)) {
    if (ended() || std::chrono::steady_clock::now() >= deadline) {
      // What the run drew before it ended still counts.
      while (read_drawn(std::chrono::milliseconds(0)) > 0) {
      }
      return seen(drawn_);
    }
    if (read_drawn(std::chrono::milliseconds(20)) < 0) {
      // A closed terminal makes read_drawn return at once, so the sleep keeps the loop from
      // spinning until the run ends.
      usleep(20000);
    }
  }
  return true;
}

// The pid test matters: kill with -1 would signal every process it may.
bool TerminalRun::send(int signal) const { return pid_ > 0 && !reaped_ && kill(pid_, signal) == 0; }

Shown TerminalRun::finish() {
  Shown shown;
  if (!error_.empty()) {
    shown.err = error_;
    return shown;
  }
  const auto deadline = std::chrono::steady_clock::now() + kStateDeadline;
  while (!ended()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &wait_status_, 0);
      reaped_ = true;
      shown.out = slurp(dir_ / "out.txt");
      shown.err = drawn_ + "\n(killed: the run had not ended in time)";
      return shown;
    }
    // The terminal is read all along, so that the run never waits for it.
    if (read_drawn(std::chrono::milliseconds(20)) < 0) {
      usleep(20000);
    }
  }
  // Output drawn just before the exit may still be buffered.
  while (read_drawn(std::chrono::milliseconds(0)) > 0) {
  }
  shown.status = WIFEXITED(wait_status_) ? WEXITSTATUS(wait_status_) : -1;
  shown.out = slurp(dir_ / "out.txt");
  shown.err = drawn_;
  return shown;
}

long long count_before(const std::string& drawn, const std::string& words) {
  const std::size_t at = drawn.rfind(words);
  if (at == std::string::npos) {
    return -1;
  }
  std::size_t begin = at;
  // Walks back over the number; a comma belongs to it only after a digit, so "a,12" gives 12.
  while (begin > 0 && (std::isdigit(static_cast<unsigned char>(drawn[begin - 1])) != 0 ||
                       (drawn[begin - 1] == ',' && begin > 1 &&
                        std::isdigit(static_cast<unsigned char>(drawn[begin - 2])) != 0))) {
    --begin;
  }
  long long count = -1;
  for (std::size_t i = begin; i < at; ++i) {
    if (drawn[i] != ',') {
      // The first digit replaces the -1: "1,234" goes 1, 12, 123, 1234.
      count = (count < 0 ? 0 : count * 10) + (drawn[i] - '0');
    }
  }
  return count;
}

}  // namespace zidaza::testing
