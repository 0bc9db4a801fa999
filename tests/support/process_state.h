// What /proc tells of another process, for the tests that wait until a
// program they started has reached a given system call. Linux only;
// header-only.
#ifndef ZIDAZA_TESTS_SUPPORT_PROCESS_STATE_H
#define ZIDAZA_TESTS_SUPPORT_PROCESS_STATE_H

#include <sys/types.h>

#include <fstream>
#include <string>

namespace zidaza::testing {

// The numbers /proc/PID/syscall shows for the calls the tests wait in, on
// the processor the tests are built for.
#if defined(__aarch64__)
inline constexpr long kReadCall = 63;
inline constexpr long kWriteCall = 64;
inline constexpr long kOpenatCall = 56;
inline constexpr long kFtruncateCall = 46;
#else
inline constexpr long kReadCall = 0;
inline constexpr long kWriteCall = 1;
inline constexpr long kOpenatCall = 257;
inline constexpr long kFtruncateCall = 77;
#endif

// The process that the process `pid` started last, or 0.
inline pid_t child_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = 0;
  for (pid_t next = 0; in >> next;) {
    child = next;
  }
  return child;
}

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_PROCESS_STATE_H
