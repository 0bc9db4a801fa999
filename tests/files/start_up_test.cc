#include "files/start_up.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

namespace zidaza::files {
namespace {

// What the child found, one bit each, so that it needs no open stream to
// say it.
enum Finding : int {
  kNotReopened = 1,
  kNotTheNullDevice = 2,
  kWrongAccess = 4,
  kWrongReport = 8,
  kSignalNotIgnored = 16,
  kOpenOneTouched = 32,
};

struct StreamsCase {
  const char* name;
  std::vector<int> closed;
};

void PrintTo(const StreamsCase& c, std::ostream* os) { *os << c.name; }

// Runs in a forked child: closes the case's descriptors, starts up, and
// checks each of 0 to 2. Only calls that need no open stream.
int check_in_child(const std::vector<int>& closed) {
  struct stat null_device {};
  if (stat("/dev/null", &null_device) != 0) {
    return kNotTheNullDevice;
  }
  struct stat before[3] = {};
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    fstat(descriptor, &before[descriptor]);
  }
  for (const int descriptor : closed) {
    close(descriptor);
  }
  const ClosedStreams reported = start_up();
  int findings = 0;
  const bool flags[] = {reported.input, reported.output, reported.error};
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    bool was_closed = false;
    for (const int c : closed) {
      was_closed = was_closed || c == descriptor;
    }
    if (flags[descriptor] != was_closed) {
      findings |= kWrongReport;
    }
    struct stat now {};
    if (fstat(descriptor, &now) != 0) {
      findings |= kNotReopened;
      continue;
    }
    if (!was_closed) {
      if (now.st_ino != before[descriptor].st_ino || now.st_dev != before[descriptor].st_dev) {
        findings |= kOpenOneTouched;
      }
      continue;
    }
    if (!S_ISCHR(now.st_mode) || now.st_rdev != null_device.st_rdev) {
      findings |= kNotTheNullDevice;
    }
    const int access = fcntl(descriptor, F_GETFL) & O_ACCMODE;
    if (access != (descriptor == 0 ? O_RDONLY : O_WRONLY)) {
      findings |= kWrongAccess;
    }
  }
  struct sigaction action {};
  if (sigaction(SIGXFSZ, nullptr, &action) != 0 || action.sa_handler != SIG_IGN) {
    findings |= kSignalNotIgnored;
  }
  return findings;
}

class StartUp : public ::testing::TestWithParam<StreamsCase> {};

// A closed standard descriptor is opened on the null device, so that no file
// the program opens later takes its number; the open ones are left alone,
// and SIGXFSZ is ignored.
TEST_P(StartUp, OpensClosedStandardDescriptorsOnTheNullDevice) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_DFL);
    _exit(check_in_child(GetParam().closed));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "findings (bits of Finding): " << WEXITSTATUS(status);
}

INSTANTIATE_TEST_SUITE_P(Files, StartUp,
                         ::testing::Values(StreamsCase{"none_closed", {}},
                                           StreamsCase{"output_closed", {1}},
                                           StreamsCase{"input_and_error_closed", {0, 2}},
                                           StreamsCase{"all_closed", {0, 1, 2}}),
                         [](const ::testing::TestParamInfo<StreamsCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace zidaza::files
