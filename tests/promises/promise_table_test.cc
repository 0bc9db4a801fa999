// One table of promises for every file and stream the three programs write
// or read. Its rows are (program, the option or fixed name of one file or
// stream); its columns are the hostile conditions a user's machine can put
// in the way. Every cell either runs the built program in a fresh directory
// under its condition and checks what it promises (the status, a message
// that names what failed, the input unchanged, nothing left behind or
// everything left named), or says why the condition does not apply to the
// row. A table of cells that must cover every row and column, and rows that
// must cover every option of each program's usage, keep a new option or
// condition from going untried.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(ZIDAZA_HAVE_JSON_LIBRARY)
#include <nlohmann/json.hpp>
#endif

#include "support/expected_run.h"
#include "support/ips_apply.h"
#include "support/process_state.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zidaza::testing {
namespace {

namespace fs = std::filesystem;

// Builds a grid of test cells from a list of runs and a list of conditions, and hands the cells
// that carry a body to one parameterized test. A row's stream kind picks one of four builders,
// which turns a column into a promise plus a lambda, or into a reason. A typical lambda makes
// fresh folders, puts the inputs in, sets up the condition, takes a snapshot, runs the program,
// then checks status, message and a second snapshot. That order matters: what the set-up makes
// must already be in the first snapshot. A second group of tests checks the grid itself, and
// compares its options with help texts and a source file.
enum class Program { zidaza, spoiler, census };

// What the row's file or stream is to the program.
enum class Stream {
  // One file, named by an option or fixed: the program writes it.
  writes_file,
  // A folder the program fills with files of its own naming.
  writes_folder,
  // One file the program reads.
  reads_file,
  // Its standard output.
  standard_output,
};

// A new value needs a name in column_name, an entry in kColumns and a case in each of the four
// cell builders, since each of them switches over the column.
enum class Column {
  link_to_input,
  link_outside,
  device,
  fifo,
  directory,
  full_file_system,
  file_size_limit,
  read_only_folder,
  standard_output_closed,
  standard_output_full,
  standard_output_pipe,
  signal,
  threads,
  not_utf8,
};

// Kept in step with the enum by hand. Both cells() and the completeness test loop over this array,
// so it decides which conditions exist for the table.
constexpr std::array kColumns = {
    Column::link_to_input,
    Column::link_outside,
    Column::device,
    Column::fifo,
    Column::directory,
    Column::full_file_system,
    Column::file_size_limit,
    Column::read_only_folder,
    Column::standard_output_closed,
    Column::standard_output_full,
    Column::standard_output_pipe,
    Column::signal,
    Column::threads,
    Column::not_utf8,
};

// The text becomes part of the googletest name and of the key in kKnownOpen, so it must keep to
// letters, digits and underscores, and renaming one also means renaming its entries there. The
// switch has no default, which lets a compiler that warns about unhandled enumerators point at a
// new column.
std::string column_name(Column column) {
  switch (column) {
    case Column::link_to_input:
      return "link_to_input";
    case Column::link_outside:
      return "link_outside";
    case Column::device:
      return "device";
    case Column::fifo:
      return "fifo";
    case Column::directory:
      return "directory";
    case Column::full_file_system:
      return "full_file_system";
    case Column::file_size_limit:
      return "file_size_limit";
    case Column::read_only_folder:
      return "read_only_folder";
    case Column::standard_output_closed:
      return "standard_output_closed";
    case Column::standard_output_full:
      return "standard_output_full";
    case Column::standard_output_pipe:
      return "standard_output_pipe";
    case Column::signal:
      return "signal";
    case Column::threads:
      return "threads";
    case Column::not_utf8:
      return "not_utf8";
  }
  // Reached only by a value that is no enumerator; the return is there so that the function has a
  // result on every path.
  return "?";
}

using Args = std::vector<std::string>;

// Each Cell holds its own copy of the row, and the cell's body gets that copy as its argument. A
// body may therefore copy it again and change a field, as the not_utf8 cell of write_cell does
// with `file`.
struct Row {
  // The row's name in test names: program, then file or option.
  std::string name;
  Program program;
  // The option that names the row's file or asks for its stream, as the
  // program's usage (zidaza: its option table) spells it; "" for none.
  std::string option;
  // Picks the builder in cells(), and so which conditions apply to the row and what a run under
  // them is held to.
  Stream stream;
  // The row's file in the run's folder: fixed for zidaza, else the name the
  // cells give the option; "" for standard output.
  std::string file;
  // The arguments of a run of the row with its file named `file`.
  std::function<Args(const std::string& file)> args;
};

// Known faults that fixes under way remove: each cell named here skips with
// its reason until the fix lands and its entry is removed. A name that is
// no cell of the table fails the suite (KnownOpenCellsAreCellsOfTheTable).
const std::map<std::string, std::string> kKnownOpen = {};

// What the table's runs start with: the spoiler's and the census's built
// programs; empty for zidaza (run_program's own).
std::string program_file(Program program) {
  switch (program) {
    case Program::zidaza:
      return "";
    case Program::spoiler:
      return ZIDAZA_SPOILER_EXE;
    case Program::census:
#if defined(ZIDAZA_CENSUS_BINARY)
      return ZIDAZA_CENSUS_BINARY;
#else
      // Here the empty string means that the build has no census. Promise.Holds and the census
      // usage test look for it before they run anything, because the same value stands for
      // run_program's own program.
      return "";
#endif
  }
  return "";
}

// The start of the program's own messages, looked for by expect_failure. zidaza's messages carry
// none, so expect_failure leaves the check out for it.
std::string prefix_of(Program program) {
  switch (program) {
    case Program::zidaza:
      return "";
    case Program::spoiler:
      return "zidaza-spoiler: ";
    case Program::census:
      return "zidaza-census: ";
  }
  return "";
}

// A filter that no seed passes, so that a census or list of it runs until
// it is stopped.
const std::string kNoSeedPasses = "spheres=3,spheres=4";

// Row names must be unique: with two rows of one name, EveryRowHasOneCellForEveryColumn would
// count 2 cells where it wants 1. They also become googletest parameter names, so letters, digits
// and underscores only. The lambdas take the file name as an argument so that a cell can run the
// same row with another name.
std::vector<Row> rows() {
  // Makes an argument function that ignores the file name, for rows whose file name is fixed or
  // that have no file. The list is captured by value, because the returned function outlives this
  // call.
  const auto fixed = [](Args args) { return [args](const std::string&) { return args; }; };
  return {
      {"zidaza_zq_nes", Program::zidaza, "", Stream::reads_file, "zq.nes", fixed({"42", "p"})},
      {"zidaza_zqr_nes", Program::zidaza, "", Stream::writes_file, "zqr.nes", fixed({"42"})},
      {"zidaza_zqr_seed_nes", Program::zidaza, "save_seed", Stream::writes_file, "zqr42.nes",
       fixed({"42", "s"})},
      {"zidaza_standard_output", Program::zidaza, "", Stream::standard_output, "", fixed({"42"})},
      {"spoiler_image", Program::spoiler, "--image", Stream::reads_file, "in.nes",
       [](const std::string& file) {
         // With --check-code the output is one short text, whose length expect_read uses to tell
         // that the image was read.
         return Args{"--image", file, "--check-code"};
       }},
      {"spoiler_ips", Program::spoiler, "--ips", Stream::writes_file, "out.ips",
       [](const std::string& file) {
         // The seed must stay 42, because expect_complete compares the patched input with the
         // image of that seed.
         return Args{"42", "--check-code", "--ips", file};
       }},
      // The patch is made against zq.nes, which --ips reads; the patch goes
      // to the sibling folder, so that the run's own folder is only read.
      {"spoiler_ips_zq_nes", Program::spoiler, "--ips", Stream::reads_file, "zq.nes",
       fixed({"42", "--check-code", "--ips", "../elsewhere/out.ips"})},
      {"spoiler_poptracker", Program::spoiler, "--poptracker", Stream::writes_folder, "pack",
       [](const std::string& file) {
         return Args{"--poptracker", file};
       }},
      {"spoiler_names", Program::spoiler, "--names", Stream::reads_file, "names.json",
       [](const std::string& file) {
         return Args{"42", "--check-code", "--names", file};
       }},
      {"spoiler_names_template", Program::spoiler, "--names-template", Stream::standard_output, "",
       fixed({"--names-template"})},
      {"spoiler_table", Program::spoiler, "", Stream::standard_output, "", fixed({"42"})},
      {"spoiler_csv", Program::spoiler, "--csv", Stream::standard_output, "",
       fixed({"42", "--csv"})},
      {"spoiler_json", Program::spoiler, "--json", Stream::standard_output, "",
       fixed({"42", "--json"})},
      {"spoiler_check_code", Program::spoiler, "--check-code", Stream::standard_output, "",
       fixed({"42", "--check-code"})},
      {"spoiler_race_line", Program::spoiler, "--race-line", Stream::standard_output, "",
       fixed({"42", "--race-line"})},
      {"spoiler_help", Program::spoiler, "--help", Stream::standard_output, "", fixed({"--help"})},
      {"spoiler_version", Program::spoiler, "--version", Stream::standard_output, "",
       fixed({"--version"})},
      {"census_json", Program::census, "--json", Stream::writes_file, "c.json",
       [](const std::string& file) {
         return Args{"--range", "1", "20", "--json", file};
       }},
      {"census_svg", Program::census, "--svg", Stream::writes_file, "c.svg",
       [](const std::string& file) {
         return Args{"--range", "1", "20", "--svg", file};
       }},
      {"census_merge", Program::census, "--merge", Stream::reads_file, "a.json",
       [](const std::string& file) {
         // The file is expected to hold seeds 1 to 100, as census_file() makes it: expect_read
         // looks for exactly that range in the summary.
         return Args{"--merge", file};
       }},
      // --range asks for the census, whose summary is the standard output.
      {"census_summary", Program::census, "--range", Stream::standard_output, "",
       fixed({"--range", "1", "20"})},
      {"census_list", Program::census, "--list", Stream::standard_output, "",
       fixed({"--range", "1", "2000", "--list", "3"})},
      {"census_help", Program::census, "--help", Stream::standard_output, "", fixed({"--help"})},
      {"census_version", Program::census, "--version", Stream::standard_output, "",
       fixed({"--version"})},
  };
}

// The options of each program's usage that have no row, with the reason:
// they change what is written, never where it goes.
const std::map<std::string, std::string> kNoRowOfTheirOwn = {
    {"zidaza pretend", "writes nothing: the zq.nes row runs with it"},
    {"zidaza more_upgrades", "changes the image's bytes, not where they go"},
    {"census --upgrades", "changes what is counted, not where it goes"},
    {"census --threads", "changes how the census runs (the threads column tries it)"},
    {"census --where", "changes what is counted (the signal cells run with it)"},
    {"census --from", "changes where --list starts"},
    {"census --random", "changes where --list starts"},
};

// --- The case's folders and what is in them -------------------------------

// A case's folders: `run`, the program's working directory, and
// `elsewhere`, a sibling folder inside the test's own directory that links
// may lead to.
struct Folders {
  // Sets the modes outright, because those of new folders depend on the umask. The runs as an
  // unprivileged user have to pass through root and read files in run, while 0755 still keeps them
  // from writing there when root owns the folders.
  Folders() {
    fs::create_directory(run);
    fs::create_directory(elsewhere);
    const auto mode = static_cast<fs::perms>(0755);
    fs::permissions(root.path(), mode);
    fs::permissions(run, mode);
    fs::permissions(elsewhere, mode);
  }

  // Must stay the first member: members are initialized in the order of their declaration, and
  // both paths below are built from it.
  TempDir root;
  fs::path run = root / "run";
  fs::path elsewhere = root / "elsewhere";
};

// Every entry under `dir`, links not followed, each as its kind and path:
// what a run must leave as it was, or change only as its cell says.
std::vector<std::string> snapshot(const fs::path& dir) {
  // An entry is a kind letter, a space and a path, for example "f run/zqr.nes" for a regular file
  // when `dir` is the case's root, or "f zqr.nes" when it is the run folder. Contents, modes and
  // sizes are not part of it, so the cells compare the bytes of the files they care about
  // separately.
  std::vector<std::string> entries;
  std::error_code error;
  // The error_code forms do not throw: a folder that cannot be opened or read further ends the
  // loop, and what was gathered so far is returned.
  for (auto it = fs::recursive_directory_iterator(dir, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // The status of the entry itself, not of what it leads to, so that a link shows as 'l' and a
    // link replaced by a regular file shows as a difference.
    const fs::file_status status = it->symlink_status();
    const char kind = fs::is_symlink(status)          ? 'l'
                      : fs::is_directory(status)      ? 'd'
                      : fs::is_fifo(status)           ? 'p'
                      : fs::is_character_file(status) ? 'c'
                      : fs::is_regular_file(status)   ? 'f'
                                                      : '?';
    entries.push_back(std::string(1, kind) + " " + fs::relative(it->path(), dir).string());
  }
  // A directory iterator gives entries in no fixed order, and the cells compare two snapshots as
  // whole vectors. A cell that adds an expected entry to an earlier snapshot has to sort it again
  // for the same reason.
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// An empty `part` counts as contained, since find gives 0 for it. Cells that pass an empty cause
// to expect_failure rely on this to leave the cause open.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The three lines of zidaza's report of a failed open, which names the
// cause, not the file (its console texts are fixed).
std::string open_report(int error) {
  // For EISDIR, which is 21 on Linux, this gives "Value of errno: 21", "Error printed by perror:
  // Is a directory" and "Error opening file: Is a directory", each on its own line. Taking the
  // words from strerror keeps the expectation in step with the C library in use.
  const std::string text = std::strerror(error);
  return "Value of errno: " + std::to_string(error) + "\nError printed by perror: " + text +
         "\nError opening file: " + text + "\n";
}

// A census file of seeds 1 to 100, made once by the census itself: the
// input of the --merge row and of the census's links to an input.
const Bytes& census_file() {
  // A function-local static, so the census runs at the first call and later calls get the same
  // bytes. Nothing may call this in a build without a census; Promise.Holds skips census cells
  // before their body does. The range and "--upgrades off" must match the summary line that
  // expect_read looks for.
  static const Bytes file = [] {
    TempDir dir;
    run_program({"--range", "1", "100", "--upgrades", "off", "--json", "a.json"}, dir.path(),
                {.program = program_file(Program::census)});
    // Reads the bytes while `dir` is still alive; the result no longer depends on the folder.
    return read_file(dir / "a.json");
  }();
  return file;
}

#if defined(ZIDAZA_HAVE_JSON_LIBRARY)
std::optional<nlohmann::json> parse_json(const std::string& text) {
  // Asking first keeps parse from throwing on bad text, so that a caller can report it as a failed
  // check. The library's reader also turns down strings that are not valid UTF-8, which is what
  // the not_utf8 cell of the --json row depends on.
  if (!nlohmann::json::accept(text)) {
    return std::nullopt;
  }
  return nlohmann::json::parse(text);
}
#endif

// Checks that `bytes`, written by the row's program for the arguments of
// its row, are the whole of what it promises: the image of seed 42 (of 7
// for the arguments of zidaza's not_utf8 cell), a patch that makes it, a
// census file, a picture.
void expect_complete(const Row& row, const Bytes& bytes, const Bytes& input,
                     std::uint32_t seed = 42) {
  // zidaza is picked by program, because one of its rows has no option to go by; the other
  // branches go by option. `seed` counts in this branch alone, since the patch is always held
  // against seed 42.
  if (row.program == Program::zidaza) {
    EXPECT_EQ(bytes, expected_output(input, seed)) << "not the image of seed " << seed;
  } else if (row.option == "--ips") {
    // A patch is judged by what it does, not by its own bytes: applied to the input it must give
    // the same image that zidaza would write. The patch may therefore divide its records
    // differently without failing here.
    const IpsResult applied = apply_ips(input, bytes);
    EXPECT_EQ(applied.error, "");
    EXPECT_EQ(applied.bytes, expected_output(input, 42)) << "not the patch of seed 42";
  } else if (row.option == "--json") {
#if defined(ZIDAZA_HAVE_JSON_LIBRARY)
    const std::optional<nlohmann::json> json = parse_json(text_of(bytes));
    // Leaves this helper at once when the text does not parse, because the next line dereferences
    // the optional.
    ASSERT_TRUE(json) << "not JSON";
    EXPECT_TRUE((*json)["runs"].is_array());
#endif
  } else if (row.option == "--svg") {
    const std::string text = text_of(bytes);
    EXPECT_TRUE(text.starts_with("<svg") || text.starts_with("<?xml")) << text.substr(0, 40);
    // The closing tag and its line end are the last bytes of a whole picture, so a file cut off at
    // any earlier point fails here even if its start is good.
    EXPECT_TRUE(text.ends_with("</svg>\n")) << "the picture is cut short";
  }
}

// Puts the inputs a run of `row` needs into `run`: zq.nes always, and the
// census file a.json for the census.
void put_inputs(const Row& row, const fs::path& run, const Bytes& input) {
  // Cells call this before their first snapshot, so that these files count as there from the
  // start. Read cells that need something else under the row's name remove the file again
  // afterwards.
  write_file(run / "zq.nes", input);
  if (row.program == Program::census) {
    write_file(run / "a.json", census_file());
  }
}

// --- Running the row --------------------------------------------------------

RunResult run_row(const Row& row, const Args& args, const fs::path& dir, RunOptions options = {}) {
  // Overwrites whatever program the caller put in `options`; callers set the other fields, such as
  // the prefix, the user or the state of standard output.
  options.program = program_file(row.program);
  return run_program(args, dir, options);
}

// A run under a file-size limit of `limit` bytes on the program alone:
// both streams go through pipes to cat, which no limit binds, unless
// `standard_output` names the file that standard output goes to, which the
// limit binds. SIGXFSZ is left at its default action: the program must
// ignore it itself.
RunResult run_limited(const Row& row, const Args& args, const fs::path& dir, std::uint64_t limit,
                      const std::string& standard_output = "") {
  // bash takes the first word after its script as $0 and the rest as $@, so the program that
  // follows the prefix becomes $0 and its arguments $@. Quoting both keeps spaces and odd bytes in
  // arguments whole. prlimit sets the limit only on the process it turns into, which leaves bash
  // and cat free of it.
  const std::string limited = "prlimit --fsize=" + std::to_string(limit) + " \"$0\" \"$@\"";
  // In the first form 2>&1 sends messages into the inner pipe, and only then 1>&3 sends standard
  // output to the outer one; the other way round both would go to descriptor 3. The 3>&- parts
  // close spare copies of it. PIPESTATUS[0] is the program's status instead of cat's, and is
  // needed once for each pipeline. In the second form bash opens the file itself, and its path
  // must hold no single quote.
  const std::string script =
      standard_output.empty()
          ? "{ " + limited +
                " 2>&1 1>&3 3>&- | cat >&2 3>&-; exit \"${PIPESTATUS[0]}\"; } 3>&1 | cat; exit "
                "\"${PIPESTATUS[0]}\""
          : limited + " 2>&1 >'" + standard_output + "' | cat >&2; exit \"${PIPESTATUS[0]}\"";
  // Both settings are needed: a shell cannot restore a signal that was already ignored when it
  // started, so the default action has to be in place before bash runs, and the trap then keeps it
  // for the program.
  return run_row(row, args, dir,
                 {.size_signal = SizeSignal::default_action,
                  .command_prefix = {"bash", "-c", "trap - XFSZ; " + script}});
}

// Why the cases that need root cannot run, or "".
std::string why_not_root() {
  return ::geteuid() == 0 ? "" : "needs root (mknod, mount or another user)";
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would end the helper and the cell would go on. Used as the first step of a cell,
// before anything is made. The do-while makes it one statement, so that it can stand in an if.
#define SKIP_UNLESS_ROOT()                                               \
  do {                                                                   \
    if (const std::string why = why_not_root(); !why.empty()) {          \
      GTEST_SKIP() << why << "; these tests run as uid " << ::geteuid(); \
    }                                                                    \
  } while (false)

// True when the shell could run the command and it ended with status 0; a missing command ends
// with 127. The text goes to the shell as it is, so pass fixed words only.
bool have(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A tmpfs mounted on a folder of the test's own for as long as it lives.
class Tmpfs {
 public:
  // A mount that fails is not an error here: mounted() tells, and the cells skip. The mount hides
  // whatever the folder held before, so the inputs must be put in after this object is made.
  explicit Tmpfs(const fs::path& at) : at_(at) {
    mounted_ =
        std::system(("mount -t tmpfs -o size=1m,mode=755 tmpfs '" + at.string() + "' 2>/dev/null")
                        .c_str()) == 0;
  }
  // Cells declare this object after their Folders, so it is destroyed first and the folder is
  // unmounted before its parent goes. A failed umount is reported as a test failure, since a
  // destructor should not throw.
  ~Tmpfs() {
    if (mounted_ && std::system(("umount '" + at_.string() + "'").c_str()) != 0) {
      ADD_FAILURE() << "cannot unmount " << at_;
    }
  }
  // Not to be copied: a second object for the same folder would unmount it twice.
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;
  bool mounted() const { return mounted_; }

  // Fills what room is left with one file, "filler", then gives back
  // `room` bytes of it.
  void fill(std::uintmax_t room = 0) const {
    // Call it after the inputs are written and before the snapshot: what it uses up is the room
    // for new files, and "filler" itself then counts as an entry that was there before.
    std::FILE* filler = std::fopen((at_ / "filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::vector<char> block(4096, 'x');
    // Without a buffer each fwrite reaches the file system at once, so a short count means that it
    // is full. With a buffer the data could be accepted into memory and the failure would show
    // only later.
    std::setvbuf(filler, nullptr, _IONBF, 0);
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
    // What a partial block left over also goes.
    std::FILE* rest = std::fopen((at_ / "filler").c_str(), "ab");
    ASSERT_NE(rest, nullptr);
    std::setvbuf(rest, nullptr, _IONBF, 0);
    while (std::fputc('x', rest) != EOF) {
    }
    std::fclose(rest);
    // Shrinking the file frees its last blocks: a room of 8192 gives back two blocks of 4096
    // bytes, and a room of 0 leaves the size as it is. `room` must not be larger than the file,
    // because the subtraction is unsigned.
    fs::resize_file(at_ / "filler", fs::file_size(at_ / "filler") - room);
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

// The CPU time the process `pid` has used, in clock ticks; -1 once gone.
long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process name stands in parentheses and may itself hold spaces and parentheses, so counting
  // words from the start would go wrong. The last ')' in the line is the one that ends the name.
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string::npos || name_end + 2 > text.size()) {
    // A process that is gone gives an empty text and ends here. The caller asks for at least 1
    // tick, so -1 never counts as having worked.
    return -1;
  }
  std::istringstream fields(text.substr(name_end + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  // After the name: state, then fields 4 to 13, then utime and stime.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) {
      utime = std::stol(field);
    } else if (i == 15) {
      stime = std::stol(field);
    }
  }
  return utime + stime;
}

// Starts `args` of the census and, once it has worked for a tenth of a
// second of CPU time (so that its threads are placing seeds, whatever the
// machine's load), sends it SIGINT and waits for it.
RunResult interrupt_census(const Row& row, const Args& args, const fs::path& dir) {
  // Starts the program without a command prefix, so that run.pid is the census itself: both the
  // CPU time read below and the signal are meant for it, not for a shell or a wrapper.
  StartedProgram run = start_program(args, dir, {.program = program_file(row.program)});
  // With the common 100 ticks a second this is 10 ticks. The lower bound of 1 covers a clock too
  // coarse for a tenth of a second, and also a sysconf that fails with -1, which divided by 10
  // gives 0.
  const long ticks = std::max(1L, ::sysconf(_SC_CLK_TCK) / 10);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool worked = false;
  // Three ways out: enough work done, the program ended by itself, or 60 seconds gone. The last
  // two leave `worked` false, so that a census that ends early is reported instead of being waited
  // for without end.
  while (!worked && !has_finished(run) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    worked = cpu_ticks(run.pid) >= ticks;
  }
  // An EXPECT, because ASSERT cannot be used in a function that returns a value, and because the
  // signal and the wait below must still happen so that no process is left running.
  EXPECT_TRUE(worked) << "the census never got to work";
  ::kill(run.pid, SIGINT);
  return wait_for(run);
}

// Whether the process `pid` is in an openat of the path `path`: the call's
// number and its second argument, read from /proc.
bool in_open_of(pid_t pid, const std::string& path) {
  // For a process blocked in a system call this file holds the call's number and then its
  // arguments in hexadecimal. For openat the first argument is the folder's descriptor and the
  // second the address of the path.
  std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string first;
  std::string second;
  // A process that is not in a system call shows the word "running", which does not read as a
  // number, so this also returns false between calls and when the process is gone.
  if (!(call >> number >> first >> second) || number != kOpenatCall) {
    return false;
  }
  // Base 16 also takes the leading "0x" with which the arguments are written. The address belongs
  // to the other process, so it can be read only through that process's own mem file.
  const std::uint64_t address = std::stoull(second, nullptr, 16);
  std::ifstream memory("/proc/" + std::to_string(pid) + "/mem", std::ios::binary);
  memory.seekg(static_cast<std::streamoff>(address));
  // One byte longer than the path, so that the zero that ends the string is compared as well:
  // looking for "a.json" must not match an open of "a.json.tmp".
  std::string name(path.size() + 1, '\0');
  memory.read(name.data(), static_cast<std::streamsize>(name.size()));
  // A short or refused read leaves the stream in a failed state, and the name read so far does not
  // count then.
  return memory && name == path + std::string(1, '\0');
}

// Answers for how this test program was compiled: GCC defines the macro, Clang answers through
// __has_feature. The two tests are nested and not joined with &&, because a preprocessor without
// __has_feature could not read the joined line.
bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// --- The cells ------------------------------------------------------------

struct Cell {
  // A copy, handed to `body` when the test runs. The lambdas take the row as a parameter and
  // capture at most small values by copy, so a cell stays valid after the builder that made it has
  // returned.
  Row row;
  Column column;
  // What the cell promises, or why it does not apply.
  std::string promise;
  // Must agree with whether `body` is set; EveryRowHasOneCellForEveryColumn checks this for each
  // cell, and Promise.Holds relies on it when it calls the body.
  bool applies = true;
  std::function<void(const Row&)> body = {};
};

// Gives for example "spoiler_ips/fifo", the form in which kKnownOpen names a cell. The googletest
// name joins the same two parts with "__", since a parameter name may not hold a slash.
std::string cell_name(const Row& row, Column column) {
  return row.name + "/" + column_name(column);
}

// The reason goes into the promise field, which the completeness test wants filled for these cells
// too; the empty body matches `applies` being false.
Cell not_applicable(const Row& row, Column column, const std::string& reason) {
  return {row, column, reason, false, {}};
}

// The failure of a run of `row`: status 1, a message with the program's
// prefix that names `named` (when not empty) and contains `cause`.
void expect_failure(const Row& row, const RunResult& result, const std::string& named,
                    const std::string& cause) {
  // Uses EXPECT throughout, so that one run shows each thing that is wrong with the status and the
  // message. An empty `cause` is contained in any text and so asks for nothing.
  EXPECT_EQ(result.status, 1) << result.err;
  if (row.program != Program::zidaza) {
    // The prefix may also start a later line, so that text that comes before the program's own
    // message on standard error does not fail the check.
    EXPECT_TRUE(result.err.starts_with(prefix_of(row.program)) ||
                contains(result.err, "\n" + prefix_of(row.program)))
        << result.err;
  }
  if (!named.empty()) {
    EXPECT_TRUE(contains(result.err, named)) << "the message does not name " << named << ":\n"
                                             << result.err;
  }
  EXPECT_TRUE(contains(result.err, cause)) << "the message does not say " << cause << ":\n"
                                           << result.err;
}

// The cause a refused name shows, by program: zidaza's open report names
// no file.
struct Refusal {
  // Empty when the message is not expected to name the file; expect_failure then leaves that check
  // out.
  std::string named;
  std::string cause;
};

// What to expect when an open fails with `error`. With EISDIR, spoiler_ips gives "out.ips" and "Is
// a directory", census_json gives "c.json" and "it is a directory", and zidaza gives no name and
// its three-line report. The name comes from row.file, so a cell that uses another name must pass
// a row that carries it.
Refusal open_refusal(const Row& row, int error) {
  if (row.program == Program::zidaza) {
    return {"", open_report(error)};
  }
  // The census has words of its own for a directory; for other errors it is held to the system's
  // text, as the spoiler is.
  if (row.program == Program::census && error == EISDIR) {
    return {row.file, "it is a directory"};
  }
  return {row.file, std::strerror(error)};
}

Cell write_cell(const Row& row, Column column) {
  const std::string unchanged =
      "; status 1, zq.nes unchanged, nothing made or removed in the folder";
  switch (column) {
    case Column::link_to_input:
      return {row, column,
              "FILE a link to the input (zq.nes; the census: a file of --merge): refused with a "
              "message naming both" +
                  unchanged + ", the link kept",
              true, [](const Row& r) {
                Folders f;
                const Bytes input = make_image(kExpectedSize, 3);
                put_inputs(r, f.run, input);
                const std::string target = r.program == Program::census ? "a.json" : "zq.nes";
                fs::create_symlink(target, f.run / r.file);
                Args args = r.args(r.file);
                if (r.program == Program::census) {
                  // The row's own run takes a range and does not read a.json, so a link to that
                  // file would not lead to an input. Merging a.json makes it one, and gives for
                  // example "--merge a.json --json c.json".
                  args = {"--merge", "a.json", r.option, r.file};
                }
                // Taken at the case's root, so that something made in the sibling folder or beside
                // the run folder would show as well.
                const std::vector<std::string> before = snapshot(f.root.path());
                const RunResult result = run_row(r, args, f.run);
                // The target's name goes in as the cause here, which makes the check ask for both
                // names in the message.
                expect_failure(r, result, r.file, target);
                EXPECT_EQ(snapshot(f.root.path()), before);
                EXPECT_EQ(fs::read_symlink(f.run / r.file), target);
                EXPECT_EQ(read_file(f.run / "zq.nes"), input) << "the input changed";
                if (r.program == Program::census) {
                  EXPECT_EQ(read_file(f.run / "a.json"), census_file()) << "the input changed";
                }
              }};
    case Column::link_outside:
      return {row, column,
              "FILE a link to a file in a sibling folder: status 0; the link kept, its target "
              "replaced whole by the output, nothing else made in either folder",
              true, [](const Row& r) {
                Folders f;
                const Bytes input = make_image(kExpectedSize, 5);
                put_inputs(r, f.run, input);
                // Ten bytes that are no image, patch, census file or picture, so that
                // expect_complete can pass only if the program replaced them. The file exists
                // beforehand, so a good run adds no entry to the snapshot, while a leftover
                // temporary file would.
                write_file(f.elsewhere / "target.bin", Bytes(10, 1));
                fs::create_symlink("../elsewhere/target.bin", f.run / r.file);
                const std::vector<std::string> before = snapshot(f.root.path());
                const RunResult result = run_row(r, r.args(r.file), f.run);
                EXPECT_EQ(result.status, 0) << result.err;
                EXPECT_EQ(snapshot(f.root.path()), before);
                EXPECT_EQ(fs::read_symlink(f.run / r.file), "../elsewhere/target.bin");
                expect_complete(r, read_file(f.elsewhere / "target.bin"), input);
                EXPECT_EQ(read_file(f.run / "zq.nes"), input) << "the input changed";
              }};
    case Column::device:
      return {row, column,
              "FILE a character device that is always full (mknod c 1 7 in the folder): a "
              "message naming FILE and \"No space left on device\"" +
                  unchanged + ", the device left as it is",
              true, [](const Row& r) {
                SKIP_UNLESS_ROOT();
                Folders f;
                const Bytes input = make_image(kExpectedSize, 7);
                put_inputs(r, f.run, input);
                // Makes a node inside the test's own folder instead of linking to the system's, so
                // that a program that removed or replaced it would harm nothing outside. Numbers 1
                // and 7 are Linux's /dev/full, whose writes fail with ENOSPC.
                ASSERT_EQ(::mknod((f.run / r.file).c_str(), S_IFCHR | 0666, makedev(1, 7)), 0)
                    << std::strerror(errno);
                const std::vector<std::string> before = snapshot(f.root.path());
                const RunResult result = run_row(r, r.args(r.file), f.run);
                expect_failure(r, result, r.file, std::strerror(ENOSPC));
                EXPECT_EQ(snapshot(f.root.path()), before);
                struct stat info {};
                // The snapshot tells the kind of the entry but not its device numbers. lstat looks
                // at the entry itself, so this catches a node that was taken away and made anew as
                // something else.
                ASSERT_EQ(::lstat((f.run / r.file).c_str(), &info), 0);
                EXPECT_TRUE(S_ISCHR(info.st_mode));
                EXPECT_EQ(info.st_rdev, makedev(1, 7));
                EXPECT_EQ(read_file(f.run / "zq.nes"), input) << "the input changed";
              }};
    case Column::fifo:
      return {row, column,
              "FILE a FIFO without reader: at once a message with \"No such device or "
              "address\" (and FILE, but for zidaza's open report)" +
                  unchanged + ", the FIFO kept",
              true, [](const Row& r) {
                Folders f;
                const Bytes input = make_image(kExpectedSize, 9);
                put_inputs(r, f.run, input);
                ASSERT_EQ(::mkfifo((f.run / r.file).c_str(), 0644), 0) << std::strerror(errno);
                const std::vector<std::string> before = snapshot(f.root.path());
                // An open for writing that blocks would wait without end for a reader. timeout
                // turns that into an end after 20 seconds with status 124, which fails the check
                // for status 1.
                const RunResult result =
                    run_row(r, r.args(r.file), f.run, {.command_prefix = {"timeout", "20"}});
                // ENXIO is what a non-blocking open for writing gives on a FIFO that nobody reads.
                const Refusal refusal = open_refusal(r, ENXIO);
                expect_failure(r, result, refusal.named, refusal.cause);
                EXPECT_EQ(snapshot(f.root.path()), before);
                EXPECT_EQ(read_file(f.run / "zq.nes"), input) << "the input changed";
              }};
    case Column::directory:
      return {row, column,
              "FILE an empty directory: a message that it is a directory (naming FILE, but for "
              "zidaza's open report)" +
                  unchanged + ", the directory left empty",
              true, [](const Row& r) {
                Folders f;
                const Bytes input = make_image(kExpectedSize, 11);
                put_inputs(r, f.run, input);
                fs::create_directory(f.run / r.file);
                const std::vector<std::string> before = snapshot(f.root.path());
                const RunResult result = run_row(r, r.args(r.file), f.run);
                const Refusal refusal = open_refusal(r, EISDIR);
                expect_failure(r, result, refusal.named, refusal.cause);
                EXPECT_EQ(snapshot(f.root.path()), before);
                EXPECT_EQ(read_file(f.run / "zq.nes"), input) << "the input changed";
              }};
    case Column::full_file_system:
      return {row, column,
              "the folder a full tmpfs (mounted in the test's folder, filled up): a message "
              "naming FILE and \"No space left on device\"" +
                  unchanged,
              true, [](const Row& r) {
                SKIP_UNLESS_ROOT();
                Folders f;
                // Mounted before the inputs are written, since the mount would hide files already
                // in the folder, and declared after `f`, so that it is unmounted before the
                // folders go.
                const Tmpfs tmpfs(f.run);
                if (!tmpfs.mounted()) {
                  GTEST_SKIP() << "no tmpfs can be mounted here";
                }
                const Bytes input = make_image(kExpectedSize, 13);
                put_inputs(r, f.run, input);
                // After the inputs, so that zq.nes fits and only the room for the output is gone,
                // and before the snapshot, so that the filler counts as there from the start.
                tmpfs.fill();
                const std::vector<std::string> before = snapshot(f.root.path());
                const RunResult result = run_row(r, r.args(r.file), f.run);
                expect_failure(r, result, r.file, std::strerror(ENOSPC));
                EXPECT_EQ(snapshot(f.root.path()), before);
                EXPECT_EQ(read_file(f.run / "zq.nes"), input) << "the input changed";
              }};
    case Column::file_size_limit:
      return {row, column,
              "a file-size limit of 100 bytes (prlimit --fsize, SIGXFSZ at its default): a "
              "message naming FILE and \"File too large\"" +
                  unchanged,
              true, [](const Row& r) {
                Folders f;
                const Bytes input = make_image(kExpectedSize, 15);
                put_inputs(r, f.run, input);
                const std::vector<std::string> before = snapshot(f.root.path());
                // Only the program runs under the limit; the inputs were written by the test
                // itself and may be larger. The result must come from a failed write, not from a
                // death by SIGXFSZ, whose status would not be 1.
                const RunResult result = run_limited(r, r.args(r.file), f.run, 100);
                expect_failure(r, result, r.file, std::strerror(EFBIG));
                EXPECT_EQ(snapshot(f.root.path()), before);
                EXPECT_EQ(read_file(f.run / "zq.nes"), input) << "the input changed";
              }};
    case Column::read_only_folder:
      return {row, column,
              "a folder the user may not write (root's 755, run as uid 65534; unprivileged: "
              "the user's own 555): \"Permission denied\" (naming FILE, but for zidaza's open "
              "report)" +
                  unchanged,
              true, [](const Row& r) {
                Folders f;
                const Bytes input = make_image(kExpectedSize, 17);
                put_inputs(r, f.run, input);
                RunOptions options;
                // Permission bits do not hold root back, so root runs the program as another user,
                // who may not write in a folder that root owns with mode 755. An ordinary user
                // takes the write permission from its own folder instead.
                if (::geteuid() == 0) {
                  options.user = RunAs::unprivileged;
                } else {
                  fs::permissions(f.run, static_cast<fs::perms>(0555));
                }
                const std::vector<std::string> before = snapshot(f.root.path());
                const RunResult result = run_row(r, r.args(r.file), f.run, options);
                // Before the checks, and so before the folders go: files in a folder without write
                // permission cannot be removed by an ordinary user.
                fs::permissions(f.run, static_cast<fs::perms>(0755));
                const Refusal refusal = open_refusal(r, EACCES);
                expect_failure(r, result, refusal.named, refusal.cause);
                EXPECT_EQ(snapshot(f.root.path()), before);
                EXPECT_EQ(read_file(f.run / "zq.nes"), input) << "the input changed";
              }};
    case Column::standard_output_closed:
    case Column::standard_output_full:
    case Column::standard_output_pipe:
      return not_applicable(row, column,
                            "a condition of standard output: the program's standard-output rows "
                            "(zidaza's checks this row's file with it)");
    case Column::signal:
      if (row.program != Program::census) {
        return not_applicable(row, column,
                              "a run takes milliseconds, with no moment to signal it but one "
                              "held by a tracer (zidaza: Faults/Kill.*)");
      }
      if (row.option == "--json") {
        return {
            row, column,
            "SIGINT to a census of seeds that pass a filter no seed passes (--where), once "
            "it is placing seeds: status 130, FILE a valid census file marked partial, no "
            "temporary file left",
            true, [](const Row& r) {
              Folders f;
              put_inputs(r, f.run, make_image(kExpectedSize, 19));
              const std::vector<std::string> before = snapshot(f.root.path());
              // Calls interrupt_census and not run_row, because the signal has to come while the
              // program is at work. The filter keeps the run from counting any seed, so the
              // partial file is also tested with nothing found.
              const RunResult result = interrupt_census(
                  r,
                  {"--range", "all", "--threads", "2", "--where", kNoSeedPasses, r.option, r.file},
                  f.run);
              // 130 is 128 plus 2, the number of SIGINT, the usual status for a run that was
              // interrupted.
              EXPECT_EQ(result.status, 130) << result.err;
              std::vector<std::string> after = before;
              // The only entry allowed to be new. A temporary file left behind by the interrupted
              // run would make the two lists differ.
              after.push_back("f run/" + r.file);
              std::sort(after.begin(), after.end());
              EXPECT_EQ(snapshot(f.root.path()), after);
#if defined(ZIDAZA_HAVE_JSON_LIBRARY)
              const std::optional<nlohmann::json> json =
                  parse_json(text_of(read_file(f.run / r.file)));
              ASSERT_TRUE(json);
              EXPECT_EQ((*json)["runs"][0]["partial"], true);
#endif
            }};
      }
      return {row, column,
              "SIGINT to a census of every seed, once it is placing seeds: status 130, FILE "
              "complete (its figures marked partial), no temporary file left",
              true, [](const Row& r) {
                Folders f;
                put_inputs(r, f.run, make_image(kExpectedSize, 21));
                const std::vector<std::string> before = snapshot(f.root.path());
                const RunResult result = interrupt_census(
                    r, {"--range", "all", "--threads", "2", r.option, r.file}, f.run);
                EXPECT_EQ(result.status, 130) << result.err;
                std::vector<std::string> after = before;
                after.push_back("f run/" + r.file);
                std::sort(after.begin(), after.end());
                EXPECT_EQ(snapshot(f.root.path()), after);
                // The picture's branch of expect_complete does not look at the input, so an empty
                // one will do.
                expect_complete(r, read_file(f.run / r.file), {});
              }};
    case Column::threads:
      if (row.program != Program::census) {
        return not_applicable(row, column, "the program starts no thread");
      }
      return {row, column,
              "threads that cannot start (prlimit --nproc=1; as root run as uid 65534): "
              "\"cannot start\" and \"nothing was written\", status 1, nothing left",
              true, [](const Row& r) {
                Folders f;
                put_inputs(r, f.run, make_image(kExpectedSize, 23));
                RunOptions options;
                if (::geteuid() == 0) {
                  options.user = RunAs::unprivileged;
                  // The folder must be writable for that user; otherwise the run could fail for
                  // want of permission and the cell would not show what happens when threads
                  // cannot start.
                  give_to_unprivileged_user(f.run);
                }
                // The kernel counts a user's threads together with its processes, so with a limit
                // of 1 the program itself already uses it up and each new thread is refused. Root
                // is not bound by this limit, hence the other user above.
                options.command_prefix = {"prlimit", "--nproc=1"};
                const std::vector<std::string> before = snapshot(f.root.path());
                const RunResult result =
                    run_row(r, {"--range", "1", "1000000", "--threads", "8", r.option, r.file},
                            f.run, options);
                expect_failure(r, result, "", "cannot start");
                EXPECT_TRUE(contains(result.err, "nothing was written")) << result.err;
                EXPECT_EQ(result.out, "");
                EXPECT_EQ(snapshot(f.root.path()), before);
              }};
    case Column::not_utf8:
      if (row.program == Program::zidaza) {
        return {row, column,
                "arguments with bytes that are no UTF-8 (0x80, 0xff, an overlong and a cut "
                "sequence): read as seeds, status 0, the image of the seed they give under "
                "the name it gives",
                true, [](const Row& r) {
                  Folders f;
                  const Bytes input = make_image(kExpectedSize, 25);
                  put_inputs(r, f.run, input);
                  const bool seed_named = r.option == "save_seed";
                  // With save_seed the word "42" followed by 0xff and 0xfe must give seed 42 and
                  // the file zqr42.nes. Without it "7" followed by 0xc3 must give seed 7 and
                  // zqr.nes, while the two words without a digit must not disturb that. The seed
                  // passed to expect_complete below has to match this choice.
                  const Args args = seed_named ? Args{"p\x80", "42\xff\xfe", "s"}
                                               : Args{"\xc0\xaf", "\x80", "7\xc3"};
                  const RunResult result = run_row(r, args, f.run);
                  EXPECT_EQ(result.status, 0) << result.err;
                  EXPECT_EQ(result.err, "");
                  EXPECT_TRUE(result.out.ends_with(r.file + " written.\n")) << result.out;
                  expect_complete(r, read_file(f.run / r.file), input, seed_named ? 42 : 7);
                }};
      }
      return {row, column,
              "FILE named with byte 0xff, a directory in the way: the message names it byte "
              "for byte, status 1, nothing made",
              true, [](const Row& r) {
                Folders f;
                put_inputs(r, f.run, make_image(kExpectedSize, 27));
                // Keeps the row's extension: for out.ips this gives the letter o, the byte 0xff
                // and ".ips". A directory of that name makes the open fail, and so makes the
                // program show the name.
                const std::string name = "o\xff" + fs::path(r.file).extension().string();
                fs::create_directory(f.run / name);
                const std::vector<std::string> before = snapshot(f.root.path());
                const RunResult result = run_row(r, r.args(name), f.run);
                // A copy that carries the odd name, because open_refusal takes the name to expect
                // from row.file. The search in expect_failure goes byte by byte, so an escaped or
                // replaced byte would not match.
                Row named = r;
                named.file = name;
                const Refusal refusal = open_refusal(named, EISDIR);
                expect_failure(r, result, refusal.named, refusal.cause);
                EXPECT_EQ(snapshot(f.root.path()), before);
              }};
  }
  // Not reached while each column has its case above. If it were, the "?" would fail
  // EveryRowHasOneCellForEveryColumn.
  return not_applicable(row, column, "?");
}

// The entries under `dir` now that were not in `before`, less those that
// the message `err` names: what a failed pack left without saying so.
std::vector<std::string> left_unnamed(const fs::path& dir, const std::vector<std::string>& before,
                                      const std::string& err) {
  // substr(2) drops the kind letter and its space, so "f pack/manifest.json" is looked for in the
  // message as "pack/manifest.json". `dir` must be the run folder, because the program gets DIR
  // relative to it and its messages can match only in that form. A folder such as "pack" counts as
  // named when a path inside it is.
  std::vector<std::string> left;
  for (const std::string& entry : snapshot(dir)) {
    if (std::find(before.begin(), before.end(), entry) == before.end() &&
        !contains(err, entry.substr(2))) {
      left.push_back(entry);
    }
  }
  return left;
}

// For the row that fills a folder. Its first files can succeed before a later one fails, so some
// cells ask for a message that accounts for what is left, not for an untouched folder.
Cell folder_cell(const Row& row, Column column) {
  const std::string unchanged = "; zq.nes unchanged";
  switch (column) {
    case Column::link_to_input:
    case Column::link_outside: {
      // Captured by value in the lambda below, as are `device` and `column` in the later cases:
      // the lambda runs long after this call has returned.
      const bool to_input = column == Column::link_to_input;
      return {row, column,
              std::string("DIR/manifest.json, a link inside DIR to ") +
                  (to_input ? "zq.nes" : "a file in a sibling folder") +
                  ": what it leads to is never replaced, and the link is kept; on a refusal "
                  "(status 1) the message names it",
              true, [to_input](const Row& r) {
                Folders f;
                const Bytes input = make_image(kExpectedSize, 29);
                put_inputs(r, f.run, input);
                fs::create_directory(f.run / r.file);
                write_file(f.elsewhere / "target.bin", Bytes(10, 1));
                // A relative link is resolved from the folder it stands in, here run/pack: one
                // step up reaches run/zq.nes, two steps reach the sibling folder.
                const fs::path target =
                    to_input ? fs::path("../zq.nes") : fs::path("../../elsewhere/target.bin");
                fs::create_symlink(target, f.run / r.file / "manifest.json");
                const RunResult result = run_row(r, r.args(r.file), f.run);
                // Both a refusal and a success are accepted. What counts are the checks below: the
                // link still leads to the same place and neither possible target has changed.
                EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status;
                if (result.status == 1) {
                  EXPECT_TRUE(contains(result.err, "manifest.json")) << result.err;
                }
                EXPECT_EQ(fs::read_symlink(f.run / r.file / "manifest.json"), target);
                EXPECT_EQ(read_file(f.run / "zq.nes"), input) << "the input changed";
                EXPECT_EQ(read_file(f.elsewhere / "target.bin"), Bytes(10, 1))
                    << "the link's target outside DIR was replaced";
                EXPECT_EQ(list_dir(f.elsewhere), std::vector<std::string>{"target.bin"});
              }};
    }
    case Column::device:
    case Column::fifo: {
      const bool device = column == Column::device;
      return {row, column,
              std::string("DIR ") +
                  (device ? "a character device (mknod c 1 7)" : "a FIFO without reader") +
                  ": at once a message naming DIR, status 1, nothing made, DIR left as it is" +
                  unchanged,
              true, [device](const Row& r) {
                if (device) {
                  SKIP_UNLESS_ROOT();
                }
                Folders f;
                const Bytes input = make_image(kExpectedSize, 31);
                put_inputs(r, f.run, input);
                const int made =
                    device ? ::mknod((f.run / r.file).c_str(), S_IFCHR | 0666, makedev(1, 7))
                           : ::mkfifo((f.run / r.file).c_str(), 0644);
                ASSERT_EQ(made, 0) << std::strerror(errno);
                const std::vector<std::string> before = snapshot(f.root.path());
                const RunResult result =
                    run_row(r, r.args(r.file), f.run, {.command_prefix = {"timeout", "20"}});
                // The program needs a folder and finds something else, so the cause is ENOTDIR for
                // the device and the FIFO alike.
                expect_failure(r, result, r.file, std::strerror(ENOTDIR));
                EXPECT_EQ(snapshot(f.root.path()), before);
                EXPECT_EQ(read_file(f.run / "zq.nes"), input) << "the input changed";
              }};
    }
    case Column::directory:
    case Column::full_file_system:
    case Column::file_size_limit: {
      std::string how =
          column == Column::directory
              ? "a directory in the way of DIR/images/map.png, the pack's seventh file"
          : column == Column::full_file_system
              ? "DIR on a tmpfs (mounted in the test's folder) that fills up after 8 KiB, which "
                "the pack's first files fit"
              : "a file-size limit of 2,000 bytes, which the pack's first files fit";
      return {row, column,
              how +
                  ": status 1, a message naming the file that failed and its cause, and no "
                  "file left in DIR that the message does not name" +
                  unchanged,
              true, [column](const Row& r) {
                if (column == Column::full_file_system) {
                  SKIP_UNLESS_ROOT();
                }
                Folders f;
                // Only one of the three columns needs the mount, and a Tmpfs cannot be copied, so
                // it is built in place when wanted. Declared after `f`, so that it is unmounted
                // before the folders go.
                std::optional<Tmpfs> tmpfs;
                if (column == Column::full_file_system) {
                  tmpfs.emplace(f.run);
                  if (!tmpfs->mounted()) {
                    GTEST_SKIP() << "no tmpfs can be mounted here";
                  }
                }
                const Bytes input = make_image(kExpectedSize, 33);
                put_inputs(r, f.run, input);
                if (column == Column::directory) {
                  // Makes pack, images and map.png, each as a folder, so that a path the program
                  // wants for a file is already taken.
                  fs::create_directories(f.run / r.file / "images" / "map.png");
                }
                if (tmpfs) {
                  tmpfs->fill(8192);
                }
                // Of the run folder and not of the root, so that the entries' paths have the form
                // in which left_unnamed looks for them in the message.
                const std::vector<std::string> before = snapshot(f.run);
                const RunResult result = column == Column::file_size_limit
                                             ? run_limited(r, r.args(r.file), f.run, 2000)
                                             : run_row(r, r.args(r.file), f.run);
                // A folder in the way is refused before any file is made.
                const std::string cause = column == Column::directory ? "it is a folder"
                                          : column == Column::full_file_system
                                              ? std::strerror(ENOSPC)
                                              : std::strerror(EFBIG);
                // No name is asked for here, since which file fails first depends on the sizes of
                // the pack's files. The next check makes up for it: whatever was left must be
                // named.
                expect_failure(r, result, "", cause);
                // Compares with an empty list instead of asking for empty(), so that a failure
                // prints the entries that were left.
                EXPECT_EQ(left_unnamed(f.run, before, result.err), std::vector<std::string>{})
                    << result.err;
                EXPECT_EQ(read_file(f.run / "zq.nes"), input) << "the input changed";
              }};
    }
    case Column::read_only_folder:
      return {row, column,
              "DIR missing in a folder the user may not write (root's 755, run as uid 65534; "
              "unprivileged: the user's own 555): a message naming DIR and \"Permission "
              "denied\", status 1, nothing made" +
                  unchanged,
              true, [](const Row& r) {
                Folders f;
                const Bytes input = make_image(kExpectedSize, 35);
                put_inputs(r, f.run, input);
                RunOptions options;
                if (::geteuid() == 0) {
                  options.user = RunAs::unprivileged;
                } else {
                  fs::permissions(f.run, static_cast<fs::perms>(0555));
                }
                const std::vector<std::string> before = snapshot(f.root.path());
                const RunResult result = run_row(r, r.args(r.file), f.run, options);
                fs::permissions(f.run, static_cast<fs::perms>(0755));
                // The folder itself cannot be made, so the message must name DIR and not one of
                // the files that would go into it.
                expect_failure(r, result, r.file, std::strerror(EACCES));
                EXPECT_EQ(snapshot(f.root.path()), before);
                EXPECT_EQ(read_file(f.run / "zq.nes"), input) << "the input changed";
              }};
    case Column::standard_output_closed:
    case Column::standard_output_full:
    case Column::standard_output_pipe:
      return not_applicable(row, column,
                            "a condition of standard output, which takes the list of files "
                            "written by the same write as the spoiler's other texts (its "
                            "standard-output rows)");
    case Column::signal:
      return not_applicable(row, column, "a run takes milliseconds, with no moment to signal it");
    case Column::threads:
      return not_applicable(row, column, "the program starts no thread");
    case Column::not_utf8:
      return {row, column,
              "DIR named with byte 0xff, a FIFO in its place: the message names it byte for "
              "byte, status 1, nothing made",
              true, [](const Row& r) {
                Folders f;
                put_inputs(r, f.run, make_image(kExpectedSize, 37));
                const std::string name = "p\xff";
                // DIR is a FIFO, so the program has to report an error that shows the name; an
                // ordinary folder of that name would just be filled.
                ASSERT_EQ(::mkfifo((f.run / name).c_str(), 0644), 0);
                const std::vector<std::string> before = snapshot(f.root.path());
                const RunResult result =
                    run_row(r, r.args(name), f.run, {.command_prefix = {"timeout", "20"}});
                expect_failure(r, result, name, std::strerror(ENOTDIR));
                EXPECT_EQ(snapshot(f.root.path()), before);
              }};
  }
  return not_applicable(row, column, "?");
}

// Puts a valid input for `row` at `path`: an image, or a census file.
// A names file that names one location: the input of the --names row.
const std::string kNamesFile = "{\"format\": 1, \"locations\": {\"26\": {\"name\": \"a\"}}}";

// The option is looked at first, because the --names row belongs to the spoiler and would
// otherwise get an image. What is written here must be good enough for expect_read to find a
// status of 0.
void put_valid_input(const Row& row, const fs::path& path, const Bytes& image) {
  if (row.option == "--names") {
    write_file(path, Bytes(kNamesFile.begin(), kNamesFile.end()));
    return;
  }
  write_file(path, row.program == Program::census ? census_file() : image);
}

// Checks a successful read of `row`'s input.
void expect_read(const Row& row, const RunResult& result) {
  EXPECT_EQ(result.status, 0) << result.err;
  if (row.program == Program::census) {
    // The range, the upgrades word and the count follow from the arguments in census_file();
    // change them together.
    EXPECT_TRUE(result.out.starts_with("Seeds 1 to 100, more_upgrades off: 100 seeds\n"))
        << result.out;
  } else if (row.program == Program::spoiler) {
    EXPECT_EQ(result.out.size(), 9U) << "not a check code: " << result.out;
  } else {
    // The row that reads zq.nes runs with "p", so the console text must show kPretend and must not
    // speak of a written file.
    EXPECT_TRUE(contains(result.out, kPretend)) << result.out;
    EXPECT_FALSE(contains(result.out, "written")) << result.out;
  }
}

// What the row's program says of an input that is no regular file.
std::string unmeasurable_cause(const Row& row) {
  // ESPIPE is the error of a seek on a FIFO. The cells expect the same words for the character
  // device, and the census has a text of its own for both.
  return row.program == Program::census ? "not a regular file" : std::strerror(ESPIPE);
}

// For rows that read one file. Cells that expect a failure compare the case's whole root, while
// those that expect success compare the run folder only, because one of the rows writes its patch
// to the sibling folder.
Cell read_cell(const Row& row, Column column) {
  switch (column) {
    case Column::link_to_input:
      return not_applicable(row, column,
                            "the row's file is the input: reading through a link to it is the "
                            "link_outside cell, and nothing is written over it");
    case Column::link_outside:
      return {row, column,
              "FILE a link to a valid input in a sibling folder: read through it, status 0; the "
              "link and its target unchanged, nothing made",
              true, [](const Row& r) {
                Folders f;
                const Bytes input = make_image(kExpectedSize, 41);
                put_inputs(r, f.run, input);
                // put_inputs may have written a file of this name, and a link cannot be made over
                // it. For names such as names.json there is none, and remove then just returns
                // false. The other cells that replace the input do the same.
                fs::remove(f.run / r.file);
                put_valid_input(r, f.elsewhere / "target.bin", input);
                const Bytes target = read_file(f.elsewhere / "target.bin");
                fs::create_symlink("../elsewhere/target.bin", f.run / r.file);
                // Of the run folder only: the row that reads zq.nes for --ips puts its patch in
                // `elsewhere`, which is a proper result and not something left behind.
                const std::vector<std::string> before = snapshot(f.run);
                const RunResult result = run_row(r, r.args(r.file), f.run);
                expect_read(r, result);
                EXPECT_EQ(snapshot(f.run), before);
                EXPECT_EQ(fs::read_symlink(f.run / r.file), "../elsewhere/target.bin");
                EXPECT_EQ(read_file(f.elsewhere / "target.bin"), target);
              }};
    case Column::device:
    case Column::fifo: {
      const bool device = column == Column::device;
      return {row, column,
              std::string("FILE ") +
                  (device ? "a character device (mknod c 1 5, like /dev/zero)"
                          : "a FIFO without writer") +
                  ": refused at once, never waited on, with a message naming FILE and why (its "
                  "length cannot be measured), status 1, nothing made",
              true, [device](const Row& r) {
                if (device) {
                  SKIP_UNLESS_ROOT();
                }
                Folders f;
                put_inputs(r, f.run, make_image(kExpectedSize, 43));
                fs::remove(f.run / r.file);
                const int made =
                    device ? ::mknod((f.run / r.file).c_str(), S_IFCHR | 0666, makedev(1, 5))
                           : ::mkfifo((f.run / r.file).c_str(), 0644);
                ASSERT_EQ(made, 0) << std::strerror(errno);
                const std::vector<std::string> before = snapshot(f.root.path());
                // An open for reading of a FIFO without writer would block, and a read of the
                // endless device would not come to an end. timeout makes either a failed status
                // after 20 seconds.
                const RunResult result =
                    run_row(r, r.args(r.file), f.run, {.command_prefix = {"timeout", "20"}});
                expect_failure(r, result, r.file, unmeasurable_cause(r));
                EXPECT_EQ(snapshot(f.root.path()), before);
              }};
    }
    case Column::directory:
      return {row, column,
              "FILE a directory: a message naming FILE and that it is a directory, status 1, "
              "nothing made",
              true, [](const Row& r) {
                Folders f;
                put_inputs(r, f.run, make_image(kExpectedSize, 45));
                fs::remove(f.run / r.file);
                fs::create_directory(f.run / r.file);
                const std::vector<std::string> before = snapshot(f.root.path());
                const RunResult result = run_row(r, r.args(r.file), f.run);
                expect_failure(
                    r, result, r.file,
                    r.program == Program::census ? "it is a directory" : std::strerror(EISDIR));
                EXPECT_EQ(snapshot(f.root.path()), before);
              }};
    case Column::full_file_system:
      return not_applicable(row, column,
                            "reading needs no room: the writing rows meet a full file system");
    case Column::file_size_limit:
      return not_applicable(row, column,
                            "a file-size limit binds what is written: the writing rows meet it");
    case Column::read_only_folder:
      return {row, column,
              "FILE in a folder the user may not write (root's 755, run as uid 65534; "
              "unprivileged: the user's own 555): read, status 0, nothing made in the folder",
              true, [](const Row& r) {
                Folders f;
                put_inputs(r, f.run, make_image(kExpectedSize, 47));
                // put_inputs has written zq.nes already. Other names, such as in.nes and
                // names.json, still need a file, since this cell expects a successful read.
                if (r.file != "zq.nes") {
                  put_valid_input(r, f.run / r.file, read_file(f.run / "zq.nes"));
                }
                RunOptions options;
                if (::geteuid() == 0) {
                  options.user = RunAs::unprivileged;
                  // The row that reads zq.nes for --ips writes its patch to this folder, and as
                  // the other user it could not do so while root owns it.
                  give_to_unprivileged_user(f.elsewhere);
                } else {
                  fs::permissions(f.run, static_cast<fs::perms>(0555));
                }
                const std::vector<std::string> before = snapshot(f.run);
                const RunResult result = run_row(r, r.args(r.file), f.run, options);
                fs::permissions(f.run, static_cast<fs::perms>(0755));
                expect_read(r, result);
                EXPECT_EQ(snapshot(f.run), before);
              }};
    case Column::standard_output_closed:
    case Column::standard_output_full:
    case Column::standard_output_pipe:
      return not_applicable(row, column,
                            "a condition of standard output: the program's standard-output rows");
    case Column::signal:
      if (row.program != Program::census) {
        return not_applicable(row, column, "a run takes milliseconds, with no moment to signal it");
      }
      return {row, column,
              "SIGINT while the open of FILE is held (strace): \"stopped by Interrupt during "
              "the merge; nothing was written\", status 1, nothing made",
              true, [](const Row& r) {
                // The cell has to catch the program exactly at its open of the file, and strace is
                // what holds the call there long enough.
                if (!have("strace -V")) {
                  GTEST_SKIP() << "strace is not installed";
                }
                if (under_emulation()) {
                  GTEST_SKIP() << "a system call held by strace is the emulator's";
                }
                Folders f;
                put_inputs(r, f.run, make_image(kExpectedSize, 49));
                const std::vector<std::string> before = snapshot(f.root.path());
                // Held three seconds at the open of the file, in which the
                // signal comes; a signal to a stopped tracee waits for its
                // release.
                StartedProgram run = start_program(
                    {"--merge", r.file, "--json", "m.json"}, f.run,
                    {.command_prefix = {"strace", "-o", "/dev/null", "-qq", "-E",
                                        "ASAN_OPTIONS=detect_leaks=0", "-e", "trace=openat", "-P",
                                        r.file, "-e", "inject=openat:delay_enter=3000000"},
                     .program = program_file(r.program)});
                // run.pid is strace, and the program is its child, so the child's id has to be
                // found first; while it is 0 there is nobody to look at. The signal must go to the
                // child, not to strace.
                pid_t census = 0;
                bool held = false;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                // Polls every 2 milliseconds, which leaves nearly the whole hold of 3,000,000
                // microseconds for the signal. It also stops when the program has ended or after
                // 30 seconds, and then `held` is false.
                while (!held && !has_finished(run) && std::chrono::steady_clock::now() < deadline) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
                  census = child_of(run.pid);
                  held = census != 0 && in_open_of(census, r.file);
                }
                // Without this a signal could go to process 0, which kill takes as the test's own
                // process group.
                ASSERT_TRUE(held) << "the merge never reached its open";
                ::kill(census, SIGINT);
                const RunResult result = wait_for(run);
                // Status 1 and not 130: an interrupted merge has no partial result to give,
                // whereas an interrupted census writes what it has.
                EXPECT_EQ(result.status, 1) << result.err;
                EXPECT_TRUE(result.err.ends_with(
                    "zidaza-census: stopped by Interrupt during the merge; nothing was written\n"))
                    << result.err;
                EXPECT_EQ(result.out, "");
                EXPECT_EQ(snapshot(f.root.path()), before);
              }};
    case Column::threads:
      return not_applicable(row, column,
                            row.program == Program::census ? "a merge starts no thread"
                                                           : "the program starts no thread");
    case Column::not_utf8:
      if (row.file == "zq.nes") {
        return not_applicable(row, column,
                              "zq.nes is a fixed name; the writing rows try bytes that are no "
                              "UTF-8 in the arguments");
      }
      return {row, column,
              "FILE named with byte 0xff, empty: the message names it byte for byte, status 1, "
              "nothing made",
              true, [](const Row& r) {
                Folders f;
                put_inputs(r, f.run, make_image(kExpectedSize, 51));
                const std::string name = "e\xff" + fs::path(r.file).extension().string();
                // An empty file is no valid input of any kind, so the program must complain about
                // it and show its name.
                write_file(f.run / name, {});
                const std::vector<std::string> before = snapshot(f.root.path());
                const RunResult result = run_row(r, r.args(name), f.run);
                // The cause is left open, since what an empty file is refused for depends on the
                // program; only the status and the exact bytes of the name are checked.
                expect_failure(r, result, name, "");
                EXPECT_EQ(snapshot(f.root.path()), before);
              }};
  }
  return not_applicable(row, column, "?");
}

Cell output_cell(const Row& row, Column column) {
  // zidaza differs from the other two in the cells below: losing its console text is not a failure
  // for it, whereas for the others standard output is the result.
  const bool zidaza = row.program == Program::zidaza;
  const std::string caller_opens =
      "standard output is opened by the caller, not the program: the shell meets a link, device, "
      "FIFO, directory or folder there";
  switch (column) {
    case Column::link_to_input:
    case Column::link_outside:
    case Column::device:
    case Column::fifo:
    case Column::directory:
    case Column::read_only_folder:
      return not_applicable(row, column, caller_opens);
    case Column::full_file_system:
      return not_applicable(row, column,
                            "a full file system under standard output fails its writes as the "
                            "full device does (standard_output_full)");
    case Column::file_size_limit:
      if (zidaza) {
        return not_applicable(row, column,
                              "the limit that cuts zidaza's console text cuts its image first "
                              "(the zqr.nes rows)");
      }
      return {row, column,
              "standard output a file, under a file-size limit of 4 bytes: a message with \"File "
              "too large\", status 1, nothing made",
              true, [](const Row& r) {
                Folders f;
                put_inputs(r, f.run, make_image(kExpectedSize, 61));
                const std::vector<std::string> before = snapshot(f.run);
                // Four bytes are less than even the check code, which expect_read counts as 9. The
                // file lies beside the run folder, so the snapshot of that folder need not allow
                // for it. These rows have no file, hence the empty name.
                const RunResult result =
                    run_limited(r, r.args(""), f.run, 4, (f.root / "out.txt").string());
                expect_failure(r, result, "", std::strerror(EFBIG));
                EXPECT_EQ(snapshot(f.run), before);
              }};
    case Column::standard_output_closed:
    case Column::standard_output_full:
    case Column::standard_output_pipe: {
      // The error that a write meets in each state: a descriptor that is not open, a device
      // without room, a pipe that nobody reads. It is captured for the check of the message.
      const int error = column == Column::standard_output_closed ? EBADF
                        : column == Column::standard_output_full ? ENOSPC
                                                                 : EPIPE;
      const std::string how = column == Column::standard_output_closed ? "closed (>&-)"
                              : column == Column::standard_output_full
                                  ? "a full device (mknod c 1 7 in the test's folder)"
                                  : "a pipe whose reader is gone, SIGPIPE at its default";
      const std::string promise =
          zidaza ? "standard output " + how +
                       ": the console text is lost, not the image: status 0, zqr.nes the whole "
                       "image, nothing on standard error"
                 : "standard output " + how + ": a message with \"" + std::strerror(error) +
                       "\", status 1, nothing made";
      return {row, column, promise, true, [column, error](const Row& r) {
                if (column == Column::standard_output_full) {
                  SKIP_UNLESS_ROOT();
                }
                Folders f;
                const Bytes input = make_image(kExpectedSize, 63);
                put_inputs(r, f.run, input);
                RunOptions options;
                if (column == Column::standard_output_closed) {
                  options.standard_output = StandardOutput::closed;
                } else if (column == Column::standard_output_pipe) {
                  options.standard_output = StandardOutput::broken_pipe;
                } else {
                  // Made beside the run folder and not in it, so that the snapshot of that folder
                  // stays free of it. SKIP_UNLESS_ROOT above covers the mknod.
                  ASSERT_EQ(::mknod((f.root / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0)
                      << std::strerror(errno);
                  // The shell opens the device as standard output and then exec replaces it by the
                  // program, whose status is thus the one the test sees. The path is relative to
                  // the run folder, where the shell starts.
                  options.command_prefix = {"sh", "-c", "exec \"$0\" \"$@\" >../full"};
                }
                const std::vector<std::string> before = snapshot(f.run);
                const RunResult result = run_row(r, r.args(""), f.run, options);
                // Only the console text is lost, so exactly one new entry is expected and the
                // image must be whole. The path has no "run/" in front, because this snapshot
                // starts at the run folder.
                if (r.program == Program::zidaza) {
                  EXPECT_EQ(result.status, 0) << result.err;
                  EXPECT_EQ(result.err, "");
                  std::vector<std::string> after = before;
                  after.push_back("f zqr.nes");
                  std::sort(after.begin(), after.end());
                  EXPECT_EQ(snapshot(f.run), after);
                  expect_complete(r, read_file(f.run / "zqr.nes"), input);
                } else {
                  expect_failure(r, result, "", std::strerror(error));
                  EXPECT_EQ(snapshot(f.run), before);
                }
              }};
    }
    case Column::signal:
      if (row.program != Program::census || row.option == "--help" || row.option == "--version") {
        return not_applicable(row, column,
                              "the text is made in milliseconds, with no moment to signal it");
      }
      return {
          row, column,
          row.option == "--list"
              ? "SIGINT to a list of seeds that pass a filter no seed passes, once it is "
                "placing seeds: status 130, the list says where it stopped"
              : "SIGINT to a census of every seed, once it is placing seeds: status 130, the "
                "summary marked PARTIAL",
          true, [](const Row& r) {
            Folders f;
            put_inputs(r, f.run, make_image(kExpectedSize, 65));
            const std::vector<std::string> before = snapshot(f.run);
            Args args = {"--range", "all", "--threads", "2"};
            if (r.option == "--list") {
              // No seed passes the filter, so the two wanted seeds are never found and the list is
              // still running when the signal comes.
              args.insert(args.end(), {"--where", kNoSeedPasses, "--list", "2"});
            }
            const RunResult result = interrupt_census(r, args, f.run);
            EXPECT_EQ(result.status, 130) << result.err;
            EXPECT_TRUE(contains(result.out, r.option == "--list" ? "Stopped after" : "PARTIAL"))
                << result.out;
            EXPECT_EQ(snapshot(f.run), before);
          }};
    case Column::threads:
      if (row.program != Program::census || row.option == "--help" || row.option == "--version") {
        return not_applicable(row, column, "the text is made without a thread of its own");
      }
      return {row, column,
              "threads that cannot start (prlimit --nproc=1; as root run as uid 65534): "
              "\"cannot start\", status 1, nothing on standard output, nothing made",
              true, [](const Row& r) {
                Folders f;
                put_inputs(r, f.run, make_image(kExpectedSize, 67));
                RunOptions options;
                // The run folder is not handed to that user here, unlike in write_cell: these runs
                // write no file, so reading it is enough.
                if (::geteuid() == 0) {
                  options.user = RunAs::unprivileged;
                }
                options.command_prefix = {"prlimit", "--nproc=1"};
                Args args = {"--range", "1", "1000000", "--threads", "8"};
                if (r.option == "--list") {
                  // With a filter that nothing passes, the list cannot be finished from the first
                  // few seeds and needs its threads.
                  args.insert(args.end(), {"--where", kNoSeedPasses, "--list", "2"});
                }
                const std::vector<std::string> before = snapshot(f.run);
                const RunResult result = run_row(r, args, f.run, options);
                expect_failure(r, result, "", "cannot start");
                EXPECT_EQ(result.out, "");
                EXPECT_EQ(snapshot(f.run), before);
              }};
    case Column::not_utf8:
      // Only the spoiler's row gets here with this option; the census's --json writes a file and
      // belongs to write_cell.
      if (row.option == "--json") {
        return {row, column,
                "a seed word and an image name with byte 0xff: the JSON is still valid UTF-8 "
                "and parses, status 0",
                true, [](const Row& r) {
#if defined(ZIDAZA_HAVE_JSON_LIBRARY)
                  Folders f;
                  const Bytes input = make_image(kExpectedSize, 69);
                  put_inputs(r, f.run, input);
                  write_file(f.run / "i\xff.nes", input);
                  // The two ways in which words from the command line reach the JSON: the seed
                  // word and the image's name. A raw 0xff copied into a string would make the text
                  // invalid UTF-8, and parse_json would give nothing.
                  for (const Args& args :
                       {Args{"42\xff", "--json"}, Args{"--image", "i\xff.nes", "--json"}}) {
                    const RunResult result = run_row(r, args, f.run);
                    EXPECT_EQ(result.status, 0) << result.err;
                    EXPECT_TRUE(parse_json(result.out)) << args[0] << ": not valid JSON";
                  }
#else
                  GTEST_SKIP() << "no JSON library (nlohmann-json) in this build";
#endif
                }};
      }
      // Told apart by name, because the table's row has no option to go by.
      if (row.name == "spoiler_table" || row.name == "spoiler_csv") {
        return {row, column,
                "--image with a name with byte 0xff: the note names it byte for byte, status 0",
                true, [](const Row& r) {
                  Folders f;
                  const Bytes input = make_image(kExpectedSize, 71);
                  put_inputs(r, f.run, input);
                  write_file(f.run / "i\xff.nes", input);
                  Args args = {"--image", "i\xff.nes"};
                  if (r.option == "--csv") {
                    args.push_back("--csv");
                  }
                  const RunResult result = run_row(r, args, f.run);
                  EXPECT_EQ(result.status, 0) << result.err;
                  // With --csv the note is expected on standard error, apart from the records on
                  // standard output; the table carries it in its own text.
                  EXPECT_TRUE(contains(r.option == "--csv" ? result.err : result.out,
                                       "Layout stored in i\xff.nes\n"))
                      << result.out << result.err;
                }};
      }
      if (row.name == "census_summary" || row.name == "census_list") {
        const bool list = row.option == "--list";
        return {row, column,
                std::string(list ? "--where" : "--range") +
                    " with a value with byte 0xff: the message shows it (a filter word with "
                    "the byte escaped, as \\xFF), status 1",
                true, [list](const Row& r) {
                  Folders f;
                  const std::string value = list ? "7@2\xff" : "2\xff";
                  // Each value is a good one with the byte added, "2" for the range and "7@2" for
                  // the filter, so that it is the extra byte that must be refused.
                  const Args args =
                      list ? Args{"--range", "1", "20", "--where", value, "--list", "3"}
                           : Args{"--range", "1", value};
                  const RunResult result = run_row(r, args, f.run);
                  // The filter word is expected in quotes with the byte written out as the four
                  // characters \xFF, the range's value with the raw byte. The cause is left open.
                  expect_failure(r, result, list ? "\"7@2\\xFF\"" : value, "");
                  EXPECT_EQ(result.out, "");
                }};
      }
      return not_applicable(row, column, "the text echoes no argument");
  }
  return not_applicable(row, column, "?");
}

// Pairs each row with each column, so 24 rows and 14 columns give 336 cells. Building them runs no
// program and makes no folder; this happens only when a body is called. That matters because
// googletest asks for the list before any test runs, and the table's own tests build it again.
std::vector<Cell> cells() {
  std::vector<Cell> all;
  for (const Row& row : rows()) {
    for (const Column column : kColumns) {
      switch (row.stream) {
        case Stream::writes_file:
          all.push_back(write_cell(row, column));
          break;
        case Stream::writes_folder:
          all.push_back(folder_cell(row, column));
          break;
        case Stream::reads_file:
          all.push_back(read_cell(row, column));
          break;
        case Stream::standard_output:
          all.push_back(output_cell(row, column));
          break;
      }
    }
  }
  return all;
}

// Cells that do not apply are left out, so they do not appear as tests that were skipped; their
// reasons are still checked by EveryRowHasOneCellForEveryColumn.
std::vector<Cell> applying_cells() {
  std::vector<Cell> applying;
  for (const Cell& cell : cells()) {
    if (cell.applies) {
      applying.push_back(cell);
    }
  }
  return applying;
}

// googletest finds this by name in the namespace of Cell, so it must stay in that namespace.
// Without it a failing test would print the cell as raw bytes.
void PrintTo(const Cell& cell, std::ostream* os) { *os << cell_name(cell.row, cell.column); }

class Promise : public ::testing::TestWithParam<Cell> {};

// The skips come before the body, so that a cell that cannot run in this build or on this machine
// leaves no folders and starts no program of the table. Conditions that concern a single cell,
// such as root or strace, are left to the body itself.
TEST_P(Promise, Holds) {
  const Cell& cell = GetParam();
  // Puts the promise into googletest's XML report, next to the result of the test that checks it.
  RecordProperty("promise", cell.promise);
  // Setting ZIDAZA_RUN_KNOWN_OPEN to anything runs these cells all the same, which shows whether
  // an entry can go.
  if (const auto known = kKnownOpen.find(cell_name(cell.row, cell.column));
      known != kKnownOpen.end() && std::getenv("ZIDAZA_RUN_KNOWN_OPEN") == nullptr) {
    GTEST_SKIP() << "known open: " << known->second;
  }
  if (std::getenv("ZIDAZA_EXE_WRAPPER") != nullptr) {
    GTEST_SKIP() << "POSIX links, devices, limits and permissions: native builds only";
  }
  // Must come before the body: put_inputs asks for the census file, and making that runs the
  // census.
  if (cell.row.program == Program::census && program_file(Program::census).empty()) {
    GTEST_SKIP() << "this build has no zidaza-census";
  }
  // The bodies of these two columns start the program through prlimit; without it they would fail
  // for the lack of the tool and not of the promise.
  if ((cell.column == Column::file_size_limit || cell.column == Column::threads) &&
      !have("prlimit --version")) {
    GTEST_SKIP() << "prlimit (util-linux) is not installed";
  }
  if (cell.column == Column::threads && sanitized()) {
    GTEST_SKIP() << "AddressSanitizer stops the program itself when a thread cannot start";
  }
  if (cell.column == Column::threads && under_emulation()) {
    GTEST_SKIP() << "the emulator starts threads of its own";
  }
  // Set for each cell of this suite, because applying_cells() keeps only those that apply; calling
  // an empty std::function would throw.
  cell.body(cell.row);
}

// Gives names such as Table/Promise.Holds/spoiler_ips__fifo, which can be used to filter for a row
// or a column. They must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Promise, ::testing::ValuesIn(applying_cells()),
                         [](const ::testing::TestParamInfo<Cell>& param_info) {
                           return param_info.param.row.name + "__" +
                                  column_name(param_info.param.column);
                         });

// --- The table's own completeness ------------------------------------------

TEST(PromiseTable, EveryRowHasOneCellForEveryColumn) {
  std::map<std::string, int> seen;
  for (const Cell& cell : cells()) {
    ++seen[cell_name(cell.row, cell.column)];
    EXPECT_FALSE(cell.promise.empty() || cell.promise == "?")
        << cell_name(cell.row, cell.column) << " states no promise and no reason";
    // A cell that applies without a body could not run, and a body on a cell that does not apply
    // would never be called.
    EXPECT_EQ(cell.applies, static_cast<bool>(cell.body)) << cell_name(cell.row, cell.column);
  }
  for (const Row& row : rows()) {
    for (const Column column : kColumns) {
      // operator[] gives 0 for a pair that no builder made, and two rows of one name give 2, so
      // this catches both.
      EXPECT_EQ(seen[cell_name(row, column)], 1) << cell_name(row, column);
    }
  }
}

// Compares with the cells that apply and not with the whole table, because an entry for a cell
// that does not run would have no effect. It keeps a renamed row or column from leaving a stale
// entry.
TEST(PromiseTable, KnownOpenCellsAreCellsOfTheTable) {
  std::set<std::string> applying;
  for (const Cell& cell : applying_cells()) {
    applying.insert(cell_name(cell.row, cell.column));
  }
  for (const auto& [name, reason] : kKnownOpen) {
    EXPECT_TRUE(applying.contains(name)) << name << " is no cell that runs: remove it";
  }
}

// Runs the program in a folder of its own with one argument. A bad status is reported here, but
// the output is still returned for the caller to check.
std::string output_of(const std::string& program, const std::string& argument) {
  TempDir dir;
  const RunResult result = run_program({argument}, dir.path(), {.program = program});
  EXPECT_EQ(result.status, 0) << program << " " << argument << ": " << result.err;
  return result.out;
}

// Every option that `text` spells "--word", in order of first appearance.
std::set<std::string> options_in(const std::string& text, const std::regex& pattern) {
  std::set<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
       it != std::sregex_iterator(); ++it) {
    // Takes the first group of the match, so a pattern must have its option word there; a longer
    // pattern may use further groups for what follows. An option that the text repeats is kept
    // once.
    found.insert((*it)[1].str());
  }
  return found;
}

// Every option of the program's usage has a row, or a reason in
// kNoRowOfTheirOwn; an option that takes a FILE or DIR always has a row.
void expect_rows_for(Program program, const std::string& program_name,
                     const std::set<std::string>& options,
                     const std::set<std::string>& takes_file) {
  // Without this a pattern that no longer fits the text would find nothing, the loops over the
  // options would have nothing to check, and new options would go unseen.
  ASSERT_FALSE(options.empty()) << "no option found for " << program_name;
  std::set<std::string> with_rows;
  for (const Row& row : rows()) {
    if (row.program == program) {
      with_rows.insert(row.option);
    }
  }
  for (const std::string& option : options) {
    // The key is the program's name, a space and the option, for example "census --threads".
    const bool reason = kNoRowOfTheirOwn.contains(program_name + " " + option);
    EXPECT_TRUE(with_rows.contains(option) || reason)
        << program_name << " " << option << " has no row of the promise table: add its row";
    // A row and a reason exclude each other, so when an option gets a row its entry in
    // kNoRowOfTheirOwn has to go.
    EXPECT_FALSE(with_rows.contains(option) && reason)
        << program_name << " " << option << " has a row and a reason for having none";
  }
  for (const std::string& option : takes_file) {
    EXPECT_TRUE(with_rows.contains(option))
        << program_name << " " << option << " takes a file, so it needs a row";
  }
  // The check in the other direction: a reason must belong to an option that still exists. For
  // "zidaza pretend" the first 7 characters are dropped and "pretend" is looked up. The space
  // after the name keeps one program's entries apart from another's.
  for (const auto& [name, reason] : kNoRowOfTheirOwn) {
    if (name.starts_with(program_name + " ")) {
      EXPECT_TRUE(options.contains(name.substr(program_name.size() + 1)))
          << name << " is no option of the program any more: remove its reason";
    }
  }
}

// The first pattern takes a whole word with its inner hyphens, so --names-template is not read as
// --names. The second keeps options followed by FILE or DIR, and \b stops it from taking a longer
// word that merely starts that way.
TEST(PromiseTable, EveryOptionOfTheSpoilersUsageHasARow) {
  const std::string usage = output_of(ZIDAZA_SPOILER_EXE, "--help");
  expect_rows_for(Program::spoiler, "spoiler", options_in(usage, std::regex(R"((--[a-z][a-z-]*))")),
                  options_in(usage, std::regex(R"((--[a-z][a-z-]*) (FILE|DIR)\b)")));
}

TEST(PromiseTable, EveryOptionOfTheCensusUsageHasARow) {
  if (program_file(Program::census).empty()) {
    GTEST_SKIP() << "this build has no zidaza-census";
  }
  // The census's usage may also name a file argument in capitals with the ending .json, so its
  // second pattern accepts that form besides FILE and DIR.
  const std::string usage = output_of(program_file(Program::census), "--help");
  expect_rows_for(Program::census, "census", options_in(usage, std::regex(R"((--[a-z][a-z-]*))")),
                  options_in(usage, std::regex(R"((--[a-z][a-z-]*) ([A-Z]+\.json|FILE|DIR)\b)")));
}

// zidaza has no usage text: its option words are those its argument reader
// compares each argument with.
TEST(PromiseTable, EveryOptionWordOfZidazaHasARow) {
  // Read from the source tree when the test runs, so the tree must still be where the build found
  // it, and the comparison must keep the form is_option(word, "...") for the pattern to find it.
  std::ifstream in(std::string(ZIDAZA_SOURCE_DIR) + "/src/core/run_settings.cc");
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(source.empty()) << "cannot read src/core/run_settings.cc";
  // The raw string needs the delimiter "re", because the pattern itself holds a closing
  // parenthesis followed by a quote. No option takes a file name, as zidaza's files have fixed
  // names, so the last set is empty.
  expect_rows_for(Program::zidaza, "zidaza",
                  options_in(source, std::regex(R"re(is_option\(word, "([a-z_]+)")re")), {});
}

}  // namespace
}  // namespace zidaza::testing
