#include "support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zidaza::testing {
namespace {

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> split_words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

// Runs in the forked child, before exec: only async-signal-safe calls. The
// groups go before the user, since only root may change them.
bool set_up_child(const RunOptions& options) {
  if (options.file_size_limit != 0) {
    const rlimit limit{options.file_size_limit, options.file_size_limit};
    if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      return false;
    }
  }
  if (options.user == RunAs::unprivileged) {
    if (setgroups(0, nullptr) != 0 || setgid(UNPRIVILEGED_ID) != 0 ||
        setuid(UNPRIVILEGED_ID) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string program_path() {
  const char* exe = std::getenv("ZIDAZA_EXE");
  return exe != nullptr && *exe != '\0' ? exe : ZIDAZA_BUILT_EXE;
}

std::string why_not_unprivileged() {
  if (geteuid() != 0) {
    return "running the program as another user needs root; these tests run as uid " +
           std::to_string(geteuid());
  }
  return "";
}

RunResult run_program(const std::vector<std::string>& args, const std::filesystem::path& dir,
                      const RunOptions& options) {
  // The captures live beside the test's directory, not in it, so that they
  // never show up among the files the program left.
  const std::filesystem::path out_path = dir.string() + ".stdout";
  const std::filesystem::path err_path = dir.string() + ".stderr";

  std::vector<std::string> words;
  if (const char* wrapper = std::getenv("ZIDAZA_EXE_WRAPPER"); wrapper != nullptr) {
    words = split_words(wrapper);
  }
  words.insert(words.end(), options.prefix.begin(), options.prefix.end());
  // The other user may not be able to reach the build tree (a checkout in a
  // private directory, say), so it runs a copy that lies beside the test's
  // directory, where it can.
  const std::filesystem::path program_copy = dir.string() + ".program";
  std::error_code copy_error;
  if (options.user == RunAs::unprivileged) {
    std::filesystem::copy_file(program_path(), program_copy,
                               std::filesystem::copy_options::overwrite_existing, copy_error);
    std::filesystem::permissions(
        program_copy,
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
            std::filesystem::perms::others_exec,
        copy_error);
    words.push_back(program_copy.string());
  } else {
    words.push_back(program_path());
  }
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  RunResult result;
  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        !set_up_child(options) || chdir(dir.c_str()) != 0) {
      _exit(127);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (child < 0) {
    return result;
  }
  int wait_status = 0;
  if (waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status)) {
    result.status = WEXITSTATUS(wait_status);
  }
  result.out = read_text(out_path);
  result.err = read_text(err_path);
  std::error_code ignored;
  std::filesystem::remove(out_path, ignored);
  std::filesystem::remove(err_path, ignored);
  if (options.user == RunAs::unprivileged) {
    std::filesystem::remove(program_copy, ignored);
  }
  return result;
}

std::string console_text(const std::string& text) {
  const char* crlf = std::getenv("ZIDAZA_EXPECT_CRLF");
  if (crlf == nullptr || std::string(crlf) != "1") {
    return text;
  }
  std::string converted;
  for (char c : text) {
    if (c == '\n') {
      converted += '\r';
    }
    converted += c;
  }
  return converted;
}

}  // namespace zidaza::testing
