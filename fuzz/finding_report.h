// How a fuzz target tells what its checks found. fuzz/run.sh runs the
// targets with -close_fd_mask=2, which sends standard error to /dev/null
// once libFuzzer has read its flags; a copy of standard error made before
// that keeps the report in the target's log, whatever the mask.
#ifndef ZIDAZA_FUZZ_FINDING_REPORT_H
#define ZIDAZA_FUZZ_FINDING_REPORT_H

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zidaza::fuzz {

// Where reports go: standard error as it was at keep_standard_error.
inline int& report_fd() {
  static int fd = 2;
  return fd;
}

// Keeps a copy of standard error for the reports. Call it from
// LLVMFuzzerInitialize, which libFuzzer runs before it applies its flags.
inline void keep_standard_error() {
  const int fd = dup(2);
  if (fd >= 0) {
    report_fd() = fd;
  }
}

// Writes "finding: <target>: <what>" and aborts, so that libFuzzer keeps the
// input that led here.
[[noreturn]] inline void report_finding(const char* target, const std::string& what) {
  dprintf(report_fd(), "finding: %s: %s\n", target, what.c_str());
  std::abort();
}

}  // namespace zidaza::fuzz

#endif  // ZIDAZA_FUZZ_FINDING_REPORT_H
