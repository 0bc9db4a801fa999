// zidaza-spoiler end to end, against the images that zidaza writes: for each
// seed the CSV must name, at each location's offset, the very byte that
// zidaza stored there, with the seed line zidaza shows and the layout pinned
// for the seed; then zidaza's own argument lists, --check-code, --image,
// --ips (applied by support/ips_apply, not the program's code), --help,
// --version, their errors, and the faults a patch write must survive. Each
// case runs in a fresh directory, kept when it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ips_apply.h"
#include "support/pinned_placements.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace zidaza::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kImageSize = 131088;
constexpr std::size_t kLargestRomOffset = 90700;

// The locations' offsets and the codes the original image holds there, in
// location order, written apart from the engine's table.
constexpr std::array<std::size_t, 37> kRomOffsets = {
    0x6446,  0x6432,  0x641c,  0x640f,  0x6425,  0x63f1,  0x63fa,  0x6400,  0x6409,  0xa329,
    0xa332,  0xa33f,  0xa339,  0xa318,  0xa30f,  0xa309,  0xa303,  0xa2f5,  0xa2ef,  0xa370,
    0xa351,  0xa383,  0xa39f,  0xa396,  0xa3ad,  0xa3b3,  0x16223, 0x16231, 0x1623a, 0x16243,
    0x1624c, 0x12293, 0x122b4, 0x12299, 0x122a2, 0x122ab, 0x122c4,
};
constexpr std::array<unsigned char, 37> kStartingItems = {
    8, 9, 8, 0, 7, 5, 9, 8, 2, 9, 9, 9, 9, 7, 9, 9, 9, 9, 9,
    1, 3, 8, 6, 9, 9, 9, 9, 8, 9, 8, 9, 9, 9, 9, 8, 9, 8,
};

// An image like the real zq.nes: bytes that do not repeat their neighbours'
// pattern, with the original codes at the locations, so that a patch must
// leave out the locations whose code a layout keeps.
Bytes make_zq(std::size_t size = kImageSize) {
  Bytes image(size);
  for (std::size_t i = 0; i < size; ++i) {
    image[i] = static_cast<unsigned char>((i * 131 + (i >> 9) * 7 + 3) & 0xff);
  }
  for (std::size_t i = 0; i < kRomOffsets.size(); ++i) {
    if (kRomOffsets[i] < size) {
      image[kRomOffsets[i]] = kStartingItems[i];
    }
  }
  return image;
}

RunResult spoiler(const std::vector<std::string>& args, const fs::path& dir,
                  RunOptions options = {}) {
  options.program = ZIDAZA_SPOILER_EXE;
  return run_program(args, dir, options);
}

// The whole line of `text` that starts with `prefix`, or "" when none does.
std::string line_starting(const std::string& text, const std::string& prefix) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(prefix, 0) == 0) {
      return line;
    }
  }
  return "";
}
std::string seed_line(const std::string& text) {
  return line_starting(text, "Your seed number is: ");
}
std::string check_code(const std::string& text) {
  const std::string line = line_starting(text, "Check code: ");
  return line.empty() ? "" : line.substr(std::string("Check code: ").size());
}

std::vector<std::vector<std::string>> csv_rows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::istringstream cell_stream(line);
    for (std::string cell; std::getline(cell_stream, cell, ',');) {
      cells.push_back(cell);
    }
    if (line.back() == ',') {
      cells.emplace_back();
    }
    rows.push_back(cells);
  }
  return rows;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

class Spoiler : public ::testing::Test {
 protected:
  // A fresh directory under the test's own, holding `zq` as zq.nes unless
  // it is empty.
  fs::path fresh_dir(const std::optional<Bytes>& zq = make_zq()) {
    const fs::path dir = dir_ / ("case-" + std::to_string(++dirs_));
    fs::create_directory(dir);
    if (zq) {
      write_file(dir / "zq.nes", *zq);
    }
    return dir;
  }

  // Runs zidaza in `dir` and returns the image it wrote.
  static Bytes zidaza_image(const fs::path& dir, const std::vector<std::string>& args) {
    const RunResult result = run_program(args, dir);
    const auto end = result.out.find(" written.\n");
    EXPECT_EQ(result.status, 0) << joined(args) << ": " << result.out << result.err;
    if (end == std::string::npos) {
      ADD_FAILURE() << "zidaza " << joined(args) << " wrote nothing: " << result.out;
      return {};
    }
    const auto start = result.out.rfind('\n', end) + 1;
    return read_file(dir / result.out.substr(start, end - start));
  }

  TempDir dir_;
  int dirs_ = 0;
};

// Each case: zidaza's seed argument and its word for more upgrades ("" for
// none). Every seed is pinned.
struct SeedCase {
  std::string seed;
  std::string upgrades;
};

void PrintTo(const SeedCase& c, std::ostream* out) { *out << c.seed << " " << c.upgrades; }

class SpoilerSeeds : public Spoiler, public ::testing::WithParamInterface<SeedCase> {};

TEST_P(SpoilerSeeds, NamesTheBytesThatZidazaWritesAndThePinnedLayout) {
  const SeedCase& c = GetParam();
  // 131,088 bytes of "A" (0x41): no item code looks like that, so every byte
  // that zidaza stored stands out.
  const fs::path dir = fresh_dir(Bytes(kImageSize, 0x41));
  std::vector<std::string> args = {c.seed};
  if (!c.upgrades.empty()) {
    args.push_back(c.upgrades);
  }
  const RunResult console = run_program(args, dir);
  ASSERT_EQ(console.status, 0) << console.out << console.err;
  const Bytes image = read_file(dir / "zqr.nes");

  std::vector<std::string> csv_args = args;
  csv_args.push_back("--csv");
  const RunResult csv = spoiler(csv_args, dir);
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::string line = seed_line(console.out);
  ASSERT_FALSE(line.empty()) << console.out;
  EXPECT_EQ(seed_line(csv.err), line);

  // The seed as the seed line shows it, signed, back to 32 bits.
  const std::int64_t shown = std::stoll(line.substr(std::string("Your seed number is: ").size()));
  const auto seed = static_cast<std::uint32_t>(shown < 0 ? shown + (1LL << 32) : shown);
  const auto more_upgrades =
      c.upgrades.empty() ? engine::MoreUpgrades::off : engine::MoreUpgrades::on;
  const auto pinned = std::find_if(
      kPinnedPlacements.begin(), kPinnedPlacements.end(),
      [&](const auto& p) { return p.seed == seed && p.more_upgrades == more_upgrades; });
  ASSERT_NE(pinned, kPinnedPlacements.end()) << seed << " is not pinned";

  EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')), "index,offset,group,item,mark,requires,sphere");
  const auto rows = csv_rows(csv.out);
  ASSERT_EQ(rows.size(), 37U) << csv.out;
  int missiles = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& cells = rows[i];
    ASSERT_EQ(cells.size(), 7U) << joined(cells);
    EXPECT_EQ(cells[0], std::to_string(i));
    const std::size_t offset = std::stoul(cells[1], nullptr, 16);
    EXPECT_EQ(offset, kRomOffsets[i]) << "row " << i;
    const int item = std::stoi(cells[3]);
    EXPECT_EQ(item, image[offset]) << "location " << i << " at " << cells[1] << " in zqr.nes";
    EXPECT_EQ(item, pinned->placement[i]) << "location " << i << ", the pinned layout";
    if (item == 9) {
      ++missiles;
      EXPECT_EQ(cells[4], "missile") << joined(cells);
    }
  }
  // More upgrades turns 11 of the 21 missiles into upgrades.
  EXPECT_EQ(missiles, c.upgrades.empty() ? 21 : 10);

  // The text form shows the same layout: the same check code and seed line,
  // and nothing on standard error.
  const RunResult text = spoiler(args, dir);
  EXPECT_EQ(text.status, 0);
  EXPECT_FALSE(check_code(csv.err).empty()) << csv.err;
  EXPECT_EQ(check_code(text.out), check_code(csv.err));
  EXPECT_EQ(seed_line(text.out), line);
  EXPECT_EQ(text.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Spoiler, SpoilerSeeds,
    ::testing::Values(SeedCase{"42", ""}, SeedCase{"42", "u"}, SeedCase{"-1", ""},
                      SeedCase{"4294967295", "more_upgrades"}, SeedCase{"2147483648", ""},
                      SeedCase{"+1000000007abc", "u"}, SeedCase{"99999999999", ""}));

TEST_F(Spoiler, NoSeedOrASeedOfZeroTakesTheClock) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"0"},
        std::vector<std::string>{"pretend"}}) {
    const auto now = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
    const auto before = now();
    const RunResult shown = spoiler(args, dir_.path());
    const auto after = now();
    const std::string line = seed_line(shown.out);
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find("Generating a seed based on time"), std::string::npos) << shown.out;
    // A missing seed line leaves no number, which no comparison would notice.
    ASSERT_FALSE(line.empty()) << joined(args) << ": " << shown.out;
    const long long seed = std::stoll(line.substr(std::string("Your seed number is: ").size()));
    EXPECT_GE(seed, before) << joined(args);
    EXPECT_LE(seed, after) << joined(args);
  }
}

// zidaza's argument lists, each shown by the spoiler as the layout zidaza
// writes: the CSV's items are the image's bytes, and the seed line is the
// same.
TEST_F(Spoiler, ZidazasOwnArgumentListsGiveZidazasLayouts) {
  const std::vector<std::vector<std::string>> argument_lists = {
      {"42", "s", "u"}, {"u", "save_seed", "42", "pretend"},
      {"p", "-1"},      {"more_upgrades", "4294967295", "s"},
      {"7", "x", "9"},  {"+123abc", "u"},
  };
  const auto without = [](std::vector<std::string> words, std::vector<std::string> dropped) {
    std::erase_if(words, [&](const std::string& w) {
      return std::find(dropped.begin(), dropped.end(), w) != dropped.end();
    });
    return words;
  };
  for (const auto& args : argument_lists) {
    SCOPED_TRACE(joined(args));
    const fs::path dir = fresh_dir();
    // zidaza with pretend writes nothing, so the image comes from the list
    // without it; the layout must not depend on it.
    std::vector<std::string> console_args = without(args, {"p", "pretend"});
    const Bytes image = zidaza_image(dir, console_args);
    console_args.push_back("p");
    const RunResult console = run_program(console_args, dir);
    std::vector<std::string> csv_args = args;
    csv_args.push_back("--csv");
    const RunResult shown = spoiler(csv_args, dir);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(seed_line(shown.err), seed_line(console.out));
    const auto rows = csv_rows(shown.out);
    ASSERT_EQ(rows.size(), 37U);
    ASSERT_EQ(image.size(), kImageSize);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].size(), 7U);
      EXPECT_EQ(std::stoul(rows[i][1], nullptr, 16), kRomOffsets[i]) << "row " << i;
      EXPECT_EQ(std::stoi(rows[i][3]), image[kRomOffsets[i]]) << "location " << i;
      // Every seed's layout can be completed, so every location has a sphere.
      EXPECT_TRUE(rows[i][6].size() == 1 && rows[i][6][0] >= '0' && rows[i][6][0] <= '4')
          << "location " << i << " in sphere \"" << rows[i][6] << "\"";
    }
    // s, save_seed, p and pretend change nothing: the same CSV without them.
    std::vector<std::string> bare = without(args, {"s", "save_seed", "p", "pretend"});
    bare.push_back("--csv");
    EXPECT_EQ(spoiler(bare, dir).out, shown.out) << "the option words changed the layout";
  }
}

// The words of zidaza that name no layout, long or short, change nothing,
// on either stream.
TEST_F(Spoiler, TheWordsThatNameNoLayoutChangeNothing) {
  const RunResult plain = spoiler({"42", "--csv"}, dir_.path());
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"save_seed", "pretend"}, std::vector<std::string>{"s", "p"}}) {
    std::vector<std::string> args = {"42"};
    args.insert(args.end(), words.begin(), words.end());
    args.push_back("--csv");
    const RunResult shown = spoiler(args, dir_.path());
    EXPECT_EQ(shown.status, 0) << joined(args);
    EXPECT_EQ(shown.out, plain.out) << joined(args);
    EXPECT_EQ(shown.err, plain.err) << joined(args);
  }
}

TEST_F(Spoiler, CheckCodePrintsTheCheckCodeAloneWithTheNotesOnStandardError) {
  struct CheckCase {
    std::vector<std::string> args;
    // The code that the layout must have; empty where only the table's own
    // is compared.
    std::string code;
  };
  for (const CheckCase& c : {CheckCase{{"42", "u"}, "17A4A444"}, CheckCase{{"42"}, ""},
                             CheckCase{{"s", "-1", "p"}, ""}}) {
    SCOPED_TRACE(joined(c.args));
    std::vector<std::string> args = c.args;
    args.push_back("--check-code");
    const RunResult only = spoiler(args, dir_.path());
    const RunResult table = spoiler(c.args, dir_.path());
    EXPECT_EQ(only.status, 0);
    ASSERT_EQ(only.out.size(), 9U) << only.out;
    EXPECT_EQ(only.out.find_first_not_of("0123456789ABCDEF"), 8U) << only.out;
    EXPECT_EQ(only.out, check_code(table.out) + "\n");
    if (!c.code.empty()) {
      EXPECT_EQ(only.out, c.code + "\n");
    }
    EXPECT_FALSE(seed_line(only.err).empty()) << only.err;
    EXPECT_EQ(seed_line(only.err), seed_line(table.out));
  }
}

TEST_F(Spoiler, RaceLinePrintsTheRaceLineAloneWithTheNotesOnStandardError) {
  struct RaceCase {
    std::vector<std::string> args;
    // The line's seed and options, as the seed line shows the seed.
    std::string seed_and_options;
  };
  for (const RaceCase& c :
       {RaceCase{{"42", "u"}, "zidaza 42 u"}, RaceCase{{"s", "4294967295", "p"}, "zidaza -1"},
        RaceCase{{"more_upgrades", "-278542387"}, "zidaza -278542387 u"}}) {
    SCOPED_TRACE(joined(c.args));
    std::vector<std::string> args = c.args;
    args.push_back("--race-line");
    const RunResult line = spoiler(args, dir_.path());
    const RunResult table = spoiler(c.args, dir_.path());
    EXPECT_EQ(line.status, 0);
    EXPECT_EQ(line.out, c.seed_and_options + ", check code " + check_code(table.out) + "\n");
    EXPECT_EQ(seed_line(line.err), seed_line(table.out));
  }
  EXPECT_EQ(spoiler({"42", "u", "--race-line"}, dir_.path()).out,
            "zidaza 42 u, check code 17A4A444\n");
}

TEST_F(Spoiler, ImageShowsTheLayoutAndCheckCodeOfAnyImage) {
  const fs::path dir = fresh_dir();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"7"}, std::vector<std::string>{"7", "u"},
        std::vector<std::string>{"2147483648", "s"}}) {
    SCOPED_TRACE(joined(args));
    write_file(dir / "sent.nes", zidaza_image(dir, args));
    const RunResult from_image = spoiler({"--image", "sent.nes", "--csv"}, dir);
    std::vector<std::string> csv_args = args;
    csv_args.push_back("--csv");
    const RunResult from_seed = spoiler(csv_args, dir);
    EXPECT_EQ(from_image.status, 0) << from_image.err;
    EXPECT_EQ(from_image.out, from_seed.out) << "the image's layout differs from the seed's";
    EXPECT_FALSE(check_code(from_seed.err).empty());
    EXPECT_EQ(check_code(from_image.err), check_code(from_seed.err));
    EXPECT_EQ(line_starting(from_image.err, "Layout stored in"), "Layout stored in sent.nes");
    EXPECT_EQ(seed_line(from_image.err), "");
    const RunResult code = spoiler({"--check-code", "--image", "sent.nes"}, dir);
    EXPECT_EQ(code.out, check_code(from_seed.err) + "\n");
  }
  // Another size is read all the same, with a note; the smallest that holds
  // every location is accepted.
  for (const std::size_t size : {kImageSize + 1, kLargestRomOffset + 1}) {
    write_file(dir / "odd.nes", make_zq(size));
    const RunResult shown = spoiler({"--image", "odd.nes"}, dir);
    EXPECT_EQ(shown.status, 0) << size << ": " << shown.err;
    EXPECT_NE(shown.out.find("odd.nes has " + std::to_string(size) + " bytes, not the 131088"),
              std::string::npos)
        << shown.out;
    // The original layout: the table's own order, whose playthrough is known.
    EXPECT_NE(shown.out.find("Sphere 1 (2 locations): 0 at 3\n"), std::string::npos) << shown.out;
  }
  // An image without the key items is shown, spheres and all, and says what
  // cannot be reached.
  write_file(dir / "blank.nes", Bytes(kImageSize, 0x41));
  const RunResult blank = spoiler({"--image", "blank.nes"}, dir);
  EXPECT_EQ(blank.status, 0);
  const std::string first_row = line_starting(blank.out, "    0  0x6446 ");
  EXPECT_TRUE(!first_row.empty() && first_row.back() == '-') << blank.out;
  EXPECT_NE(
      blank.out.find("Never reached (34 locations): key items 0, 1, 7, 9 cannot be collected"),
      std::string::npos)
      << blank.out;
}

TEST_F(Spoiler, IpsWritesAPatchThatTurnsZqIntoZidazasImage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"42"}, std::vector<std::string>{"42", "u"},
        std::vector<std::string>{"-1"}, std::vector<std::string>{"1", "u", "s"},
        std::vector<std::string>{"2024", "save_seed"}}) {
    SCOPED_TRACE(joined(args));
    const fs::path dir = fresh_dir();
    const Bytes zq = read_file(dir / "zq.nes");
    const Bytes image = zidaza_image(dir, args);
    std::vector<std::string> ips_args = args;
    ips_args.insert(ips_args.end(), {"--ips", "race.ips"});
    const RunResult shown = spoiler(ips_args, dir);
    ASSERT_EQ(shown.status, 0) << shown.out << shown.err;
    EXPECT_EQ(line_starting(shown.out, "race.ips"), "race.ips written.");
    const Bytes patch = read_file(dir / "race.ips");
    const IpsResult applied = apply_ips(zq, patch);
    ASSERT_EQ(applied.error, "");
    EXPECT_TRUE(applied.bytes == image) << "the patched zq.nes differs from zidaza's image";
    // One one-byte record for each location whose code changes, in location
    // order.
    std::vector<IpsRecord> expected;
    for (const std::size_t offset : kRomOffsets) {
      if (zq[offset] != image[offset]) {
        expected.push_back({offset, 1, false});
      }
    }
    EXPECT_EQ(applied.records, expected);
    EXPECT_LT(expected.size(), 37U) << "the fixture keeps no location's code";
    EXPECT_TRUE(read_file(dir / "zq.nes") == zq) << "zq.nes changed";
    // With --check-code only the code is printed; the patch is the same.
    std::vector<std::string> quiet_args = args;
    quiet_args.insert(quiet_args.end(), {"--check-code", "--ips", "quiet.ips"});
    const RunResult quiet = spoiler(quiet_args, dir);
    EXPECT_EQ(quiet.out, check_code(shown.out) + "\n");
    EXPECT_EQ(line_starting(quiet.err, "quiet.ips"), "quiet.ips written.") << quiet.err;
    EXPECT_TRUE(read_file(dir / "quiet.ips") == patch) << "patches differ";
  }
}

// Refusals: status 1, a message on standard error, nothing on standard
// output, and no file left or changed.
struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  std::string err;
  // Whether the usage follows the message.
  bool usage = false;
  // The zq.nes of the case's directory; none when empty.
  std::optional<Bytes> zq = make_zq();
  std::function<void(const fs::path&)> setup = {};
};

std::vector<ErrorCase> error_cases() {
  const auto make_dir = [](const char* name) {
    return [name](const fs::path& dir) { fs::create_directory(dir / name); };
  };
  return {
      {.name = "ImageTooSmall",
       .args = {"--image", "small.nes"},
       .err = "small.nes is too small to hold every item location: it has 90700 bytes, and it must "
              "have more than 90700",
       .setup =
           [](const fs::path& dir) { write_file(dir / "small.nes", make_zq(kLargestRomOffset)); }},
      {.name = "ImageMissing",
       .args = {"--image", "gone.nes"},
       .err = "cannot read gone.nes: No such file or directory"},
      {.name = "ImageIsADirectory",
       .args = {"--image", "folder.nes"},
       .err = "cannot read folder.nes: Is a directory",
       .setup = make_dir("folder.nes")},
      {.name = "ImageWithASeed",
       .args = {"--image", "zq.nes", "42"},
       .err = "takes no seed or option words (got 42)",
       .usage = true},
      {.name = "ImageWithAPatch",
       .args = {"--image", "zq.nes", "--ips", "x.ips"},
       .err = "cannot go with --image",
       .usage = true},
      {.name = "AFlagWithoutItsFile",
       .args = {"42", "--ips"},
       .err = "--ips needs a file name",
       .usage = true},
      // A file flag's name that starts with -- is an option given in its
      // place, never a file to write or read; an empty name is none.
      {.name = "AnOptionWordAsThePatch",
       .args = {"42", "--ips", "--json"},
       .err = "--ips needs a file name, and --json is taken for an option (write ./--json for a "
              "file of that name)\n",
       .usage = true},
      {.name = "AnUnknownOptionWordAsThePatch",
       .args = {"42", "--ips", "--jsno", "--json"},
       .err = "--ips needs a file name, and --jsno is taken for an option",
       .usage = true},
      {.name = "AnOptionWordAsTheImage",
       .args = {"--image", "--csv"},
       .err = "--image needs a file name, and --csv is taken for an option",
       .usage = true},
      {.name = "AnOptionWordAsThePack",
       .args = {"--poptracker", "--help"},
       .err = "--poptracker needs a folder name, and --help is taken for an option",
       .usage = true},
      {.name = "AnEmptyPackFolder",
       .args = {"--poptracker", ""},
       .err = "zidaza-spoiler: --poptracker needs a folder name, and it is empty\n",
       .usage = true},
      {.name = "AnEmptyPatchName",
       .args = {"42", "--ips", ""},
       .err = "zidaza-spoiler: --ips needs a file name, and it is empty\n",
       .usage = true},
      {.name = "CsvAndCheckCode",
       .args = {"42", "--csv", "--check-code"},
       .err = "choose one of --csv and --check-code",
       .usage = true},
      {.name = "RaceLineAndCheckCode",
       .args = {"42", "--race-line", "--check-code"},
       .err = "choose one of --csv, --json, --check-code and --race-line",
       .usage = true},
      {.name = "RaceLineOfAnImage",
       .args = {"--image", "zq.nes", "--race-line"},
       .err = "--race-line names a seed and its options and cannot go with --image",
       .usage = true},
      {.name = "PatchWithoutZq",
       .args = {"42", "--ips", "x.ips"},
       .err = "cannot read zq.nes, which the patch is made against: No such file or directory",
       .zq = std::nullopt},
      {.name = "PatchAgainstAZqTooSmall",
       .args = {"42", "--ips", "x.ips"},
       .err = "zq.nes is too small to hold every item location",
       .zq = make_zq(kLargestRomOffset)},
      {.name = "PatchOverZq",
       .args = {"42", "--ips", "./zq.nes"},
       .err = "./zq.nes is the input zq.nes, which is never written over"},
      {.name = "PatchOverALinkToZq",
       .args = {"42", "--ips", "link.ips"},
       .err = "link.ips is the input zq.nes",
       .setup = [](const fs::path& dir) { fs::create_symlink("zq.nes", dir / "link.ips"); }},
      {.name = "PatchOverADirectory",
       .args = {"42", "--ips", "x.ips"},
       .err = "cannot write x.ips: Is a directory; nothing was written",
       .setup = make_dir("x.ips")},
      {.name = "PatchIntoAMissingDirectory",
       .args = {"42", "--ips", "nowhere/x.ips"},
       .err = "cannot write nowhere/x.ips: No such file or directory; nothing was written"},
      {.name = "PatchOverADevice",
       .args = {"42", "--ips", "/dev/full"},
       .err = "cannot write /dev/full: No space left on device; it is not a regular file"},
  };
}

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class SpoilerErrors : public Spoiler, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(SpoilerErrors, AreRefusedWithAMessageAndNothingWritten) {
  const ErrorCase& c = GetParam();
  const fs::path dir = fresh_dir(c.zq);
  if (c.setup) {
    c.setup(dir);
  }
  const std::vector<std::string> before = list_dir(dir);
  const RunResult shown = spoiler(c.args, dir);
  EXPECT_EQ(shown.status, 1);
  EXPECT_EQ(shown.out, "");
  EXPECT_NE(shown.err.find(c.err), std::string::npos) << shown.err;
  EXPECT_EQ(shown.err.find("\nusage: zidaza-spoiler") != std::string::npos, c.usage) << shown.err;
  EXPECT_EQ(list_dir(dir), before);
  if (c.zq) {
    EXPECT_TRUE(read_file(dir / "zq.nes") == *c.zq) << "zq.nes changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Spoiler, SpoilerErrors, ::testing::ValuesIn(error_cases()),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// A patch file is replaced whole or not at all: a write that the file size
// limit stops (the run killed by the signal, or told by an error when the
// signal is ignored) leaves the old file as it was.
TEST_F(Spoiler, AFailedPatchWriteLeavesTheOldFileWhole) {
  const fs::path sized = fresh_dir();
  ASSERT_EQ(spoiler({"42", "--check-code", "--ips", "race.ips"}, sized).status, 0);
  const std::uintmax_t patch_size = fs::file_size(sized / "race.ips");
  // The limit binds the captured streams too: it lets the notes and the
  // message through, but not the patch.
  const std::uint64_t limit = 100;
  ASSERT_GT(patch_size, limit);
  for (const SizeSignal signal : {SizeSignal::default_action, SizeSignal::ignored}) {
    const fs::path dir = fresh_dir();
    const Bytes old = {'a', 'n', ' ', 'o', 'l', 'd', ' ', 'p', 'a', 't', 'c', 'h', '\n'};
    write_file(dir / "race.ips", old);
    const RunResult shown = spoiler({"42", "--check-code", "--ips", "race.ips"}, dir,
                                    {.file_size_limit = limit, .size_signal = signal});
    EXPECT_NE(shown.status, 0);
    EXPECT_TRUE(read_file(dir / "race.ips") == old) << "race.ips changed";
    EXPECT_EQ(line_starting(shown.err, "race.ips written"), "") << shown.err;
    std::vector<std::string> left = list_dir(dir);
    std::erase_if(left,
                  [](const std::string& name) { return name == "zq.nes" || name == "race.ips"; });
    if (shown.status >= 0) {
      // Told by an error: it says so, and removes what it began.
      EXPECT_NE(shown.err.find("cannot write race.ips: File too large; nothing was written"),
                std::string::npos)
          << shown.err;
      EXPECT_TRUE(left.empty()) << joined(left);
    } else {
      // Killed: at most its unfinished file is left, under another name.
      for (const std::string& name : left) {
        EXPECT_EQ(name.rfind("race.ips.zidaza-", 0), 0U) << name;
        EXPECT_TRUE(name.ends_with(".tmp")) << name;
      }
    }
  }
}

TEST_F(Spoiler, PatchesWrittenAtOnceEachLandWhole) {
  const fs::path dir = fresh_dir();
  const Bytes zq = read_file(dir / "zq.nes");
  const std::vector<std::string> seeds = {"1", "2", "3", "4", "5", "6", "7", "8"};
  std::vector<StartedProgram> runs;
  for (const std::string& seed : seeds) {
    runs.push_back(start_program({seed, "--check-code", "--ips", "race.ips"}, dir,
                                 {.program = ZIDAZA_SPOILER_EXE}));
  }
  for (StartedProgram& run : runs) {
    EXPECT_EQ(wait_for(run).status, 0);
  }
  const IpsResult applied = apply_ips(zq, read_file(dir / "race.ips"));
  ASSERT_EQ(applied.error, "");
  const bool one_of_them = std::any_of(seeds.begin(), seeds.end(), [&](const std::string& seed) {
    return zidaza_image(fresh_dir(zq), {seed}) == applied.bytes;
  });
  EXPECT_TRUE(one_of_them) << "the patch left is none of the seeds' whole patches";
  EXPECT_EQ(list_dir(dir), (std::vector<std::string>{"race.ips", "zq.nes"}));
}

TEST_F(Spoiler, HelpListsEveryWordOnStandardOutput) {
  const RunResult shown = spoiler({"--help"}, dir_.path());
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.err, "");
  EXPECT_EQ(shown.out.rfind("usage: zidaza-spoiler SEED", 0), 0U) << shown.out;
  for (const char* word : {"--csv", "--check-code", "--image FILE", "--ips FILE", "--help",
                           "--version", "zidaza-spoiler 42 s u"}) {
    EXPECT_NE(shown.out.find(word), std::string::npos) << "the usage lacks " << word;
  }
  // An unknown flag: the message and the usage on standard error, status 1.
  const RunResult unknown = spoiler({"42", "--cvs"}, dir_.path());
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "zidaza-spoiler: unknown option --cvs\n" + shown.out);
}

// --version prints the project's version alone, whatever else is given.
TEST_F(Spoiler, VersionPrintsTheProjectsVersionAlone) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, std::vector<std::string>{"42", "u", "--version"}}) {
    const RunResult shown = spoiler(args, dir_.path());
    EXPECT_EQ(shown.status, 0) << joined(args);
    EXPECT_EQ(shown.out, std::string("zidaza-spoiler ") + ZIDAZA_VERSION + "\n") << joined(args);
    EXPECT_EQ(shown.err, "") << joined(args);
  }
}

// Output that cannot be written whole is a failure, never a success.
TEST_F(Spoiler, AFullStandardOutputIsAFailure) {
  const RunResult shown = spoiler({"42"}, dir_.path(), {.standard_output = StandardOutput::full});
  EXPECT_EQ(shown.status, 1);
  EXPECT_NE(shown.err.find("cannot write the spoiler"), std::string::npos) << shown.err;
}

// The applier the patches are checked with, on a hand-made patch with one
// record of each kind, so that a fault of the applier itself shows.
TEST(IpsApply, ReadsEachKindOfRecordAndRefusesABrokenEnd) {
  const std::string header = "PATCH";
  const std::string footer = "EOF";
  Bytes patch(header.begin(), header.end());
  const Bytes records = {
      0x00, 0x00, 0x02, 0x00, 0x02, 0xaa, 0xbb,        // 2 bytes at 2
      0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0xcc,  // a run: 3 x 0xCC at 256
      0x01, 0x00, 0x00, 0x00, 0x01, 0x07,              // 1 byte at 65536, beyond the base
  };
  patch.insert(patch.end(), records.begin(), records.end());
  patch.insert(patch.end(), footer.begin(), footer.end());
  const Bytes base(260, 0x11);
  const IpsResult applied = apply_ips(base, patch);
  ASSERT_EQ(applied.error, "");
  Bytes expected(65537, 0);
  std::fill_n(expected.begin(), 260, 0x11);
  expected[2] = 0xaa;
  expected[3] = 0xbb;
  std::fill_n(expected.begin() + 256, 3, 0xcc);
  expected[65536] = 0x07;
  EXPECT_TRUE(applied.bytes == expected);
  EXPECT_EQ(applied.records,
            (std::vector<IpsRecord>{{2, 2, false}, {256, 3, true}, {65536, 1, false}}));

  Bytes cut = patch;
  cut.pop_back();
  Bytes trailing = patch;
  trailing.push_back(0);
  Bytes no_header = patch;
  no_header[0] = 'X';
  for (const Bytes& broken : {cut, trailing, no_header}) {
    EXPECT_NE(apply_ips(base, broken).error, "");
  }
}

}  // namespace
}  // namespace zidaza::testing
