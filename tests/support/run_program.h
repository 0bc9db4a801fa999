// Runs the built program as a user would, in a directory of the test's
// choosing, and captures what it shows.
#ifndef ZIDAZA_TESTS_SUPPORT_RUN_PROGRAM_H
#define ZIDAZA_TESTS_SUPPORT_RUN_PROGRAM_H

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

// Runs the program with `args` (its own name is added) in `dir`, with no
// standard input, and returns its status and both output streams.
RunResult run_program(const std::vector<std::string>& args, const std::filesystem::path& dir);

// The text as the program's console shows it: on a Windows build standard
// output is in text mode (ZIDAZA_EXPECT_CRLF=1), so every \n shows as \r\n.
std::string console_text(const std::string& text);

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_RUN_PROGRAM_H
