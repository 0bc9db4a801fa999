#include "files/start_up.h"

#include <cerrno>
#include <cstdio>

namespace zidaza::files {
namespace {

// Set once, by start_up, before any thread runs.
bool g_output_closed = false;

}  // namespace

ClosedStreams start_up() {
  const ClosedStreams closed = open_closed_standard_streams();
  ignore_output_signals();
  g_output_closed = closed.output;
  return closed;
}

bool write_standard_output(std::string_view text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  const int write_cause = errno;
  const bool flushed = std::fflush(stdout) == 0;
  const int flush_cause = errno;
  if (g_output_closed) {
    // What went to the null device is lost.
    errno = EBADF;
    return false;
  }
  if (written && flushed && std::ferror(stdout) == 0) {
    return true;
  }
  errno = !written && write_cause != 0 ? write_cause : flush_cause;
  if (errno == 0) {
    errno = EIO;
  }
  return false;
}

}  // namespace zidaza::files
