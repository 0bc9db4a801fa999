// The built program, run as a player runs it: in a directory holding zq.nes,
// with a list of arguments, checking every byte it shows and writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/placement.h"
#include "support/expected_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zidaza::testing {
namespace {

namespace fs = std::filesystem;
using engine::MoreUpgrades;

// The text ends without a newline. When the run goes on, arg_count's leading newline closes it,
// and a refused image ends the output right here. The spaces and line breaks are part of the
// expected bytes.
std::string other_size(std::size_t size) {
  return "Filesize: " + std::to_string(size) +
         " bytes.\nzq.nes is required to be in same directory.\n Then zqr.nes is created and "
         "will be overwritten if it exists.";
}
// The count includes the program's own name, so it is one more than the size of RunCase::args: no
// arguments gives 1, and {"42", "s"} gives 3.
std::string arg_count(int count) { return "\nnumber of args " + std::to_string(count) + "\n"; }
// Prints the seed unsigned, unlike shown(). For the argument "-42" this line holds 4294967254
// while the seed line and the file name hold -42.
std::string user_seed(std::uint32_t seed) {
  return "Using userdefined seed: " + std::to_string(seed) + "\n";
}
// The seed read as a signed 32-bit number. From 0x80000000 up, 2^32 is taken off: 4294967254
// becomes -42 and 2147483648 becomes -2147483648, while 42 stays 42. The subtraction is done in 64
// bits because in 32 unsigned bits it would change nothing.
std::string shown(std::uint32_t seed) {
  return std::to_string(static_cast<std::int64_t>(seed) - (seed >= 0x80000000U ? 1LL << 32 : 0));
}
// The blank before the newline belongs to the expected text.
std::string naming(const std::string& name) { return "Your file will be saved as " + name + " \n"; }
std::string seed_line(std::uint32_t seed) { return "Your seed number is: " + shown(seed) + "\n"; }
std::string written(const std::string& name) { return name + " written.\n"; }

// "@" in an expected text stands for the seed as the seed line shows it, so
// that the same text serves a seed taken from the clock.
std::string with_seed(std::string text, std::uint32_t seed) {
  // Each search starts again from the front of the text. That ends because shown() yields digits
  // and perhaps a minus sign, never another "@". A text without "@" comes back unchanged.
  for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@')) {
    text.replace(at, 1, shown(seed));
  }
  return text;
}

// One row of the table that RunTest goes through: how the program is called and everything it must
// then show and write. The image size comes last and has a default, so a row names it just when
// the size itself is under test.
struct RunCase {
  const char* name;
  // The arguments after the program's name, in the order given.
  std::vector<std::string> args;
  // Exact standard output; "@" is the seed as the seed line shows it.
  std::string out;
  // The seed the run must use; 0 when the clock gives it.
  std::uint32_t seed;
  MoreUpgrades more_upgrades;
  // The file the run writes; empty when it must write none.
  std::string output_name;
  // Rows with another size must build their output from other_size() instead of kFound.
  std::size_t image_size = kExpectedSize;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

const MoreUpgrades kOff = MoreUpgrades::off;
const MoreUpgrades kOn = MoreUpgrades::on;

// Each expected output follows the order in which the program speaks: the lines about zq.nes, the
// argument count, one line per argument in the order given, the clock line if the seed is still 0,
// the file name if the seed is saved, the seed line, and "written" unless the run pretends. A new
// row must keep that order, because the text is compared as a whole.
std::vector<RunCase> run_cases() {
  // Holds for images of the expected size; the rows with other sizes begin with kStart and
  // other_size().
  const std::string head = kStart + kFound;
  return {
      {"seed",
       {"42"},
       head + arg_count(2) + user_seed(42) + seed_line(42) + written("zqr.nes"),
       42,
       kOff,
       "zqr.nes"},
      {"seed_then_save_seed",
       {"42", "s"},
       head + arg_count(3) + user_seed(42) + kSaveSeed + naming("zqr42.nes") + seed_line(42) +
           written("zqr42.nes"),
       42,
       kOff,
       "zqr42.nes"},
      {"save_seed_then_seed",
       {"s", "42"},
       head + arg_count(3) + kSaveSeed + user_seed(42) + naming("zqr42.nes") + seed_line(42) +
           written("zqr42.nes"),
       42,
       kOff,
       "zqr42.nes"},
      {"long_option_words",
       {"save_seed", "more_upgrades", "42"},
       head + arg_count(4) + kSaveSeed + kUpgrades + user_seed(42) + naming("zqr42.nes") +
           seed_line(42) + written("zqr42.nes"),
       42,
       kOn,
       "zqr42.nes"},
      {"more_upgrades",
       {"u", "42"},
       head + arg_count(3) + kUpgrades + user_seed(42) + seed_line(42) + written("zqr.nes"),
       42,
       kOn,
       "zqr.nes"},
      {"pretend",
       {"42", "p"},
       head + arg_count(3) + user_seed(42) + kPretend + seed_line(42),
       42,
       kOff,
       ""},
      {"pretend_word_twice",
       {"pretend", "42", "pretend"},
       head + arg_count(4) + kPretend + user_seed(42) + kPretend + seed_line(42),
       42,
       kOff,
       ""},
      {"save_seed_with_pretend_names_but_writes_nothing",
       {"s", "p", "7"},
       head + arg_count(4) + kSaveSeed + kPretend + user_seed(7) + naming("zqr7.nes") +
           seed_line(7),
       7,
       kOff,
       ""},
      {"minus_one",
       {"-1", "s"},
       head + arg_count(3) + user_seed(4294967295U) + kSaveSeed + naming("zqr-1.nes") +
           "Your seed number is: -1\n" + written("zqr-1.nes"),
       4294967295U,
       kOff,
       "zqr-1.nes"},
      {"largest_seed_is_minus_one",
       {"4294967295", "s", "u"},
       head + arg_count(4) + user_seed(4294967295U) + kSaveSeed + kUpgrades + naming("zqr-1.nes") +
           "Your seed number is: -1\n" + written("zqr-1.nes"),
       4294967295U,
       kOn,
       "zqr-1.nes"},
      {"beyond_32_bits_saturates",
       {"s", "99999999999"},
       head + arg_count(3) + kSaveSeed + user_seed(4294967295U) + naming("zqr-1.nes") +
           seed_line(4294967295U) + written("zqr-1.nes"),
       4294967295U,
       kOff,
       "zqr-1.nes"},
      {"two_to_the_31",
       {"2147483648", "s"},
       head + arg_count(3) + user_seed(2147483648U) + kSaveSeed + naming("zqr-2147483648.nes") +
           "Your seed number is: -2147483648\n" + written("zqr-2147483648.nes"),
       2147483648U,
       kOff,
       "zqr-2147483648.nes"},
      {"negative_seed",
       {"-42", "s"},
       head + arg_count(3) + user_seed(4294967254U) + kSaveSeed + naming("zqr-42.nes") +
           "Your seed number is: -42\n" + written("zqr-42.nes"),
       4294967254U,
       kOff,
       "zqr-42.nes"},
      {"trailing_text_ignored",
       {"42abc"},
       head + arg_count(2) + user_seed(42) + seed_line(42) + written("zqr.nes"),
       42,
       kOff,
       "zqr.nes"},
      {"plus_sign_and_blanks",
       {" +42"},
       head + arg_count(2) + user_seed(42) + seed_line(42) + written("zqr.nes"),
       42,
       kOff,
       "zqr.nes"},
      {"last_seed_wins",
       {"1", "42", "12345"},
       head + arg_count(4) + user_seed(1) + user_seed(42) + user_seed(12345) + seed_line(12345) +
           written("zqr.nes"),
       12345,
       kOff,
       "zqr.nes"},
      // The clock takes over from a seed that reads as 0.
      {"no_arguments",
       {},
       head + arg_count(1) + kClock + "Your seed number is: @\n" + written("zqr.nes"),
       0,
       kOff,
       "zqr.nes"},
      {"zero",
       {"0"},
       head + arg_count(2) + user_seed(0) + kClock + "Your seed number is: @\n" +
           written("zqr.nes"),
       0,
       kOff,
       "zqr.nes"},
      {"hexadecimal_reads_as_zero",
       {"0x2A", "s"},
       head + arg_count(3) + user_seed(0) + kSaveSeed + kClock + naming("zqr@.nes") +
           "Your seed number is: @\n" + written("zqr@.nes"),
       0,
       kOff,
       "zqr@.nes"},
      {"misspelt_option_replaces_the_seed",
       {"42", "pretnd"},
       head + arg_count(3) + user_seed(42) + user_seed(0) + kClock + "Your seed number is: @\n" +
           written("zqr.nes"),
       0,
       kOff,
       "zqr.nes"},
      {"options_are_whole_and_case_sensitive",
       {"-p", "--pretend", "P", "Pretend", "S", "u"},
       head + arg_count(7) + user_seed(0) + user_seed(0) + user_seed(0) + user_seed(0) +
           user_seed(0) + kUpgrades + kClock + "Your seed number is: @\n" + written("zqr.nes"),
       0,
       kOn,
       "zqr.nes"},
      {"empty_argument",
       {""},
       head + arg_count(2) + user_seed(0) + kClock + "Your seed number is: @\n" +
           written("zqr.nes"),
       0,
       kOff,
       "zqr.nes"},
      {"clock_named_file",
       {"s", "pretend"},
       head + arg_count(3) + kSaveSeed + kPretend + kClock + naming("zqr@.nes") +
           "Your seed number is: @\n",
       0,
       kOff,
       ""},
      // Other sizes warn and go on; the output has the input's size.
      {"one_byte_short",
       {"42"},
       kStart + other_size(131087) + arg_count(2) + user_seed(42) + seed_line(42) +
           written("zqr.nes"),
       42,
       kOff,
       "zqr.nes",
       131087},
      {"one_byte_long",
       {"42", "u"},
       kStart + other_size(131089) + arg_count(3) + user_seed(42) + kUpgrades + seed_line(42) +
           written("zqr.nes"),
       42,
       kOn,
       "zqr.nes",
       131089},
      {"smallest_that_holds_every_location",
       {"42", "s"},
       kStart + other_size(90701) + arg_count(3) + user_seed(42) + kSaveSeed + naming("zqr42.nes") +
           seed_line(42) + written("zqr42.nes"),
       42,
       kOff,
       "zqr42.nes",
       90701},
      {"several_mebibytes",
       {"42"},
       kStart + other_size(3 << 20) + arg_count(2) + user_seed(42) + seed_line(42) +
           written("zqr.nes"),
       42,
       kOff,
       "zqr.nes",
       3 << 20},
  };
}

// Runs once for each row of run_cases(), every time in a fresh directory.
class RunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunTest, ShowsAndWritesExactly) {
  const RunCase& c = GetParam();
  TempDir dir;
  const Bytes input = make_image(c.image_size, 7);
  write_file(dir / "zq.nes", input);

  // Taken before the program starts, so that a seed from the clock cannot be earlier. If this
  // clock lags a little, the range tried below just begins sooner.
  const auto before = static_cast<std::uint32_t>(std::time(nullptr));
  const RunResult result = run_program(c.args, dir.path());
  // The end is read from the precise clock: std::time here may lag it by a
  // few milliseconds, and a program run under wine reads the precise one.
  const auto after =
      static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // Starts as the row's seed and, for a clock row, is replaced by the one found in the output, so
  // that the file checks below serve both kinds of row.
  std::uint32_t seed = c.seed;
  if (seed == 0) {
    // The clock gives the seed: it is a second between the start and the end.
    for (std::uint32_t t = before; t <= after; ++t) {
      // Fills in each possible second and compares the whole output. A run that starts at second
      // 1000 and ends at 1001 is tried with both, and since the seed line differs between them, at
      // most one can match.
      if (result.out == console_text(with_seed(c.out, t))) {
        seed = t;
      }
    }
    // Stops the test here, because without the seed neither the file's name nor its content can be
    // worked out.
    ASSERT_NE(seed, 0U) << "no clock seed between " << before << " and " << after
                        << " gives the output:\n"
                        << result.out;
  } else {
    EXPECT_EQ(result.out, console_text(c.out));
  }

  // Checked for every row, including those that overwrite or pretend: a run may read zq.nes but
  // must leave its bytes as they were.
  EXPECT_EQ(read_file(dir / "zq.nes"), input) << "the input changed";
  // With an empty output_name the list stays at zq.nes alone, which is how the pretend rows prove
  // that nothing was written.
  std::vector<std::string> expected_files = {"zq.nes"};
  if (!c.output_name.empty()) {
    const std::string name = with_seed(c.output_name, seed);
    expected_files.push_back(name);
    // The lists are compared in order, so the expected names have to be sorted too.
    std::sort(expected_files.begin(), expected_files.end());
    EXPECT_EQ(read_file(dir / name), expected_output(input, seed, c.more_upgrades));
  }
  // The whole directory is compared, so a stray or leftover file fails the row as much as a
  // missing one.
  EXPECT_EQ(list_dir(dir.path()), expected_files);
}

INSTANTIATE_TEST_SUITE_P(Arguments, RunTest, ::testing::ValuesIn(run_cases()),
                         [](const ::testing::TestParamInfo<RunCase>& param_info) {
                           // GoogleTest builds the test's name from this, so a row's name must be
                           // unique and made of letters, digits and underscores.
                           return std::string(param_info.param.name);
                         });

// Takes a clock seed from what the first run shows and gives it back as an argument. The shown
// form may be negative; as the negative_seed row checks, such a number reads back as the same
// 32-bit seed.
TEST(Run, ARunReproducesTheImageOfTheSeedItShowed) {
  TempDir dir;
  const Bytes input = make_image(kExpectedSize, 3);
  write_file(dir / "zq.nes", input);
  const RunResult first = run_program({"s", "u"}, dir.path());
  ASSERT_EQ(first.status, 0);
  const std::string marker = "Your seed number is: ";
  const std::size_t at = first.out.find(marker);
  ASSERT_NE(at, std::string::npos);
  // Cuts out the text between the marker and the end of its line. With the marker at 100, its 21
  // characters and a line end at 131, the length is 131 - 100 - 21 = 10. Stopping at "\r" as well
  // as "\n" keeps a carriage return out of the seed, which is used in a file name and an argument
  // next.
  const std::string seed = first.out.substr(
      at + marker.size(), first.out.find_first_of("\r\n", at) - at - marker.size());
  const std::string name = "zqr" + seed + ".nes";
  const Bytes image = read_file(dir / name);
  // Without this the last check could read the first run's file and pass even if the second run
  // wrote nothing.
  fs::remove(dir / name);

  // The option u has to be given again, since neither the seed nor the file name records it. The
  // arguments also stand in another order than before, which must not change the image.
  const RunResult again = run_program({seed, "u", "s"}, dir.path());
  ASSERT_EQ(again.status, 0);
  EXPECT_EQ(read_file(dir / name), image);
}

TEST(Run, ReplacesALongerOutputWhole) {
  TempDir dir;
  const Bytes input = make_image(kExpectedSize, 11);
  write_file(dir / "zq.nes", input);
  // At 300000 bytes the old file is longer than the 131088-byte image, so an overwrite that did
  // not shorten it would leave a tail of 0xAB bytes and fail the comparison.
  write_file(dir / "zqr42.nes", Bytes(300000, 0xAB));
  const RunResult result = run_program({"42", "s"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(dir / "zqr42.nes"), expected_output(input, 42, MoreUpgrades::off));
}

TEST(Run, AnImageWithoutAnyHeaderIsHandledLikeAnyOther) {
  TempDir dir;
  Bytes input = make_image(kExpectedSize, 5);
  // Clears the first 16 bytes before the file is written. The expected image is then worked out
  // from this same altered input.
  std::fill(input.begin(), input.begin() + 16, 0);
  write_file(dir / "zq.nes", input);
  const RunResult result = run_program({"9"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(dir / "zqr.nes"), expected_output(input, 9, MoreUpgrades::off));
}

// Three lines: the error number, perror's line and strerror's line, where
// the last two carry the same system text.
void expect_open_error_report(const std::string& err) {
  // In the order in which the lines must appear; the checks below pair line i with prefix i.
  const std::vector<std::string> prefixes = {
      "Value of errno: ", "Error printed by perror: ", "Error opening file: "};
  // Standard error is a console stream in text mode too.
  const std::string newline = console_text("\n");
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits the report at each newline. Text after the last newline is not added to the lines and
  // leaves `start` short of the end, which the next check catches: "a\nb" stops with start at 2
  // and a size of 3.
  for (std::size_t end = err.find(newline); end != std::string::npos;
       end = err.find(newline, start)) {
    lines.push_back(err.substr(start, end - start));
    start = end + newline.size();
  }
  ASSERT_EQ(start, err.size()) << "the report must end with a newline:\n" << err;
  // Must come before the loop that reads lines[0] to lines[2]. It also catches an empty report,
  // which passes the check above with both sides 0. A failed ASSERT leaves this helper only; the
  // calling test goes on with its other checks.
  ASSERT_EQ(lines.size(), 3U) << err;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 3; ++i) {
    // Searching backwards from position 0 can match at the very start alone, so this asks whether
    // the line begins with its prefix.
    ASSERT_EQ(lines[i].rfind(prefixes[i], 0), 0U) << lines[i];
    texts.push_back(lines[i].substr(prefixes[i].size()));
  }
  // Needed beside the digit check, which an empty text would pass.
  EXPECT_FALSE(texts[0].empty());
  EXPECT_EQ(texts[0].find_first_not_of("0123456789"), std::string::npos) << texts[0];
  // The two texts are compared with each other and not with fixed words, since the wording belongs
  // to the system.
  EXPECT_EQ(texts[1], texts[2]);
}

TEST(Run, MissingInputEndsBeforeTheArgumentsWhateverTheyAre) {
  // Covers no arguments, a seed with an option, and both spellings of pretend. The output must be
  // the same for all of them and hold no argument count, which shows that the input is opened
  // first.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"42", "s"}, {"p"}, {"u", "pretend", "0"}}) {
    TempDir dir;
    const RunResult result = run_program(args, dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, console_text(kStart + kMissingHint));
    expect_open_error_report(result.err);
    // Nothing may be created, not even for the arguments that would otherwise write a file.
    EXPECT_TRUE(list_dir(dir.path()).empty());
  }
}

TEST(Run, OutputThatCannotBeOpenedIsReportedAndLeftAlone) {
  TempDir dir;
  const Bytes input = make_image(kExpectedSize, 13);
  write_file(dir / "zq.nes", input);
  // A directory under the output's name makes opening it for writing fail without any change to
  // permissions, so the case also works for root.
  fs::create_directory(dir / "zqr42.nes");
  const RunResult result = run_program({"42", "s"}, dir.path());
  EXPECT_EQ(result.status, 1);
  // Everything up to the seed line is shown as usual; just the "written" line is absent, because
  // the failure comes at the open.
  EXPECT_EQ(result.out, console_text(kStart + kFound + arg_count(3) + user_seed(42) + kSaveSeed +
                                     naming("zqr42.nes") + seed_line(42)));
  expect_open_error_report(result.err);
  EXPECT_TRUE(fs::is_directory(dir / "zqr42.nes"));
  EXPECT_TRUE(fs::is_empty(dir / "zqr42.nes"));
  EXPECT_EQ(read_file(dir / "zq.nes"), input);
}

TEST(Run, ImagesTooSmallToHoldEveryLocationAreRefused) {
  // 90700 is the upper edge of the refused sizes: the row smallest_that_holds_every_location in
  // run_cases() succeeds with 90701.
  for (std::size_t size :
       {std::size_t{0}, std::size_t{16}, std::size_t{25585}, std::size_t{90700}}) {
    TempDir dir;
    const Bytes input = make_image(size, 17);
    write_file(dir / "zq.nes", input);
    const RunResult result = run_program({"42"}, dir.path());
    EXPECT_EQ(result.status, 1) << size;
    // The output stops after the size warning, with no argument count, so the refusal comes before
    // the arguments are reported.
    EXPECT_EQ(result.out, console_text(kStart + other_size(size))) << size;
    // Only the key phrase and the size are required of the message, so its other words may change
    // without breaking this test.
    EXPECT_NE(result.err.find("too small"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(std::to_string(size) + " bytes"), std::string::npos) << result.err;
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"zq.nes"}) << size;
    EXPECT_EQ(read_file(dir / "zq.nes"), input);
  }
}

TEST(Run, ADirectoryForTheInputIsRefused) {
  TempDir dir;
  fs::create_directory(dir / "zq.nes");
  const RunResult result = run_program({"42"}, dir.path());
  EXPECT_EQ(result.status, 1);
  // The wrapper variable tells that a Windows build is being run, and the two systems fail at
  // different steps: one at the open, the other when the size is measured.
  if (std::getenv("ZIDAZA_EXE_WRAPPER") != nullptr) {
    // Windows does not open a directory at all: a failed open, as for a
    // missing input.
    EXPECT_EQ(result.out, console_text(kStart + kMissingHint));
    expect_open_error_report(result.err);
  } else {
    // A POSIX system opens it, and its end position is no length.
    EXPECT_EQ(result.out, kStart);
    EXPECT_EQ(result.err, "Cannot measure the size of zq.nes: " +
                              std::string(std::strerror(EISDIR)) + ". Nothing written.\n");
  }
  // Holds on both systems: the directory stays, still empty, and no output appears beside it.
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"zq.nes"});
  EXPECT_TRUE(fs::is_empty(dir / "zq.nes"));
}

}  // namespace
}  // namespace zidaza::testing
