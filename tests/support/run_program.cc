#include "support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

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
    const auto action = options.size_signal == SizeSignal::ignored ? SIG_IGN : SIG_DFL;
    if (std::signal(SIGXFSZ, action) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      return false;
    }
  }
  if (options.standard_output == StandardOutput::closed && close(1) != 0) {
    return false;
  }
  if (options.standard_output == StandardOutput::full) {
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0 || dup2(full, 1) < 0) {
      return false;
    }
  }
  if (options.standard_output == StandardOutput::broken_pipe) {
    // The program must not rely on a caller that ignores SIGPIPE for it.
    int ends[2];
    if (std::signal(SIGPIPE, SIG_DFL) == SIG_ERR || pipe(ends) != 0 || close(ends[0]) != 0 ||
        dup2(ends[1], 1) < 0 || close(ends[1]) != 0) {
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

bool under_emulation() { return std::string_view(ZIDAZA_BUILT_EMULATOR).size() > 0; }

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

void give_to_unprivileged_user(const std::filesystem::path& path) {
  ASSERT_EQ(::chown(path.c_str(), UNPRIVILEGED_ID, UNPRIVILEGED_ID), 0)
      << path << ": " << std::strerror(errno);
}

StartedProgram start_program(const std::vector<std::string>& args, const std::filesystem::path& dir,
                             const RunOptions& options) {
  // The captures live beside the test's directory, not in it, so that they
  // never show up among the files the program left; each run has its own,
  // so that runs may go on at the same time.
  static std::atomic<unsigned> runs{0};
  const std::string run = ".run" + std::to_string(getpid()) + "-" + std::to_string(runs++);
  StartedProgram started;
  started.out_path = dir.string() + run + ".stdout";
  started.err_path = dir.string() + run + ".stderr";

  const std::string program = options.program.empty() ? program_path() : options.program;
  std::vector<std::string> words = options.command_prefix;
  if (const char* wrapper = std::getenv("ZIDAZA_EXE_WRAPPER"); wrapper != nullptr) {
    const std::vector<std::string> wrapper_words = split_words(wrapper);
    words.insert(words.end(), wrapper_words.begin(), wrapper_words.end());
  }
  // A cross build's programs run in the emulator of the build machine; the
  // program still makes its own system calls, on this machine's files.
  const std::vector<std::string> emulator_words = split_words(ZIDAZA_BUILT_EMULATOR);
  words.insert(words.end(), emulator_words.begin(), emulator_words.end());
  // The other user may not be able to reach the build tree (a checkout in a
  // private directory, say), nor the test's directory's parent, so it runs a
  // copy in the temporary directory, where it can.
  if (options.user == RunAs::unprivileged) {
    started.program_copy = std::filesystem::temp_directory_path() / ("zidaza-program" + run);
    std::error_code copy_error;
    std::filesystem::copy_file(program, started.program_copy,
                               std::filesystem::copy_options::overwrite_existing, copy_error);
    std::filesystem::permissions(
        started.program_copy,
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
            std::filesystem::perms::others_exec,
        copy_error);
    words.push_back(started.program_copy.string());
  } else {
    words.push_back(program);
  }
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(started.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(started.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
      _exit(127);
    }
    for (const int descriptor : {in, out, err}) {
      if (descriptor > 2) {
        close(descriptor);
      }
    }
    const bool enter_first = options.enter_dir == EnterDir::before_switching_user;
    if ((enter_first && chdir(dir.c_str()) != 0) || !set_up_child(options) ||
        (!enter_first && chdir(dir.c_str()) != 0)) {
      _exit(127);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  started.pid = child;
  return started;
}

bool has_finished(StartedProgram& program) {
  if (!program.finished && program.pid > 0 &&
      waitpid(program.pid, &program.wait_status, WNOHANG) == program.pid) {
    program.finished = true;
  }
  return program.finished || program.pid <= 0;
}

RunResult wait_for(StartedProgram& program) {
  RunResult result;
  if (program.pid > 0 && !program.finished &&
      waitpid(program.pid, &program.wait_status, 0) == program.pid) {
    program.finished = true;
  }
  if (program.finished && WIFEXITED(program.wait_status)) {
    result.status = WEXITSTATUS(program.wait_status);
  }
  result.out = read_text(program.out_path);
  result.err = read_text(program.err_path);
  std::error_code ignored;
  std::filesystem::remove(program.out_path, ignored);
  std::filesystem::remove(program.err_path, ignored);
  if (!program.program_copy.empty()) {
    std::filesystem::remove(program.program_copy, ignored);
  }
  program.pid = -1;
  return result;
}

RunResult run_program(const std::vector<std::string>& args, const std::filesystem::path& dir,
                      const RunOptions& options) {
  StartedProgram started = start_program(args, dir, options);
  return wait_for(started);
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
