// A command run through the shell in a test's own directory, for the tests
// of programs whose words are easiest to give as a command line.
#ifndef ZIDAZA_TESTS_SUPPORT_SHELL_RUN_H
#define ZIDAZA_TESTS_SUPPORT_SHELL_RUN_H

#include <filesystem>
#include <string>

namespace zidaza::testing {

// What a command left: its exit status (-1 when a signal ended it) and what
// it wrote on its standard output and error.
struct Shown {
  int status = -1;
  std::string out;
  std::string err;
};

// Returns the whole of the file at `path`, or "" when it cannot be read.
std::string slurp(const std::filesystem::path& path);

// Runs `command` through the shell in `dir`, its standard output and error
// sent by `streams` into out.txt and err.txt there, which are then read.
Shown run_in_shell(const std::filesystem::path& dir, const std::string& command,
                   const std::string& streams = ">out.txt 2>err.txt");

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_SHELL_RUN_H
