/*
 * Runs one shell line with std::system, blocks until it ends, then reads back the files its
 * redirections left in the directory.
 */
#include "support/shell_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zidaza::testing {

std::string slurp(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

Shown run_in_shell(const std::filesystem::path& dir, const std::string& command,
                   const std::string& streams) {
  const std::string line = "cd '" + dir.string() + "' && " + command + " " + streams;
  const int raw = std::system(line.c_str());
  Shown shown;
  shown.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // A file that `streams` does not create reads as "", unless an earlier run left one in `dir`.
  shown.out = slurp(dir / "out.txt");
  shown.err = slurp(dir / "err.txt");
  return shown;
}

}  // namespace zidaza::testing
