// Runs the whole program in-process on an arbitrary argument list and an
// arbitrary image, in a private temporary directory, and checks what every
// run must leave behind: a status of 0 or 1, zq.nes unchanged, and either no
// output or one output of exactly the input's size that equals the input
// outside the 37 location offsets and holds a placement of the table's codes
// there, named after and placed by the seed that the arguments give, or else
// by the clock's seed.
//
// Input layout (every byte string is a valid input; missing bytes read as 0):
//   byte 0      image size class, bytes 1-2 a 16-bit amount for it (see
//               image_size);
//   byte 3      bit 0: no zq.nes at all; bit 1: a directory named zqr.nes
//               stands in the way of the default output;
//   byte 4      argument count, modulo 9;
//   then, per argument, a length byte (modulo 33) and that many bytes, cut at
//   the first NUL as a command line would;
//   then 4-byte edits of the image, byte 3 being the new value: with the top
//   bit of byte 0 set, at a byte within 2 of a location offset (byte 1 picks
//   the location, modulo 37, and byte 2 the distance, from -2 to 2), else at
//   the 24-bit offset in bytes 0-2 modulo the image size.
//
// The program's own messages are discarded: standard output here, standard
// error by running with -close_fd_mask=2 (fuzz/run.sh does), which keeps
// libFuzzer's and the sanitizers' reports.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "console/driver.h"
#include "engine/location_table.h"
#include "engine/placement.h"
#include "reference_seed.h"

namespace {

namespace engine = zidaza::engine;

constexpr std::size_t kExpectedSize = 131088;
constexpr std::size_t kBaseSize = 3 * 65535 + 1;
constexpr std::size_t kLargest = static_cast<std::size_t>(engine::LARGEST_ROM_OFFSET);

std::vector<unsigned char>& base_image() {
  static std::vector<unsigned char> base = [] {
    std::vector<unsigned char> bytes(kBaseSize);
    std::uint32_t state = 0x2545F491U;
    for (unsigned char& byte : bytes) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      byte = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
  }();
  return base;
}

std::string& work_dir() {
  static std::string dir;
  return dir;
}

// Standard error as it was at the start, before -close_fd_mask=2 sent it to
// /dev/null, so that a failed check still tells what failed.
int& report_fd() {
  static int fd = 2;
  return fd;
}

[[noreturn]] void fail(const std::string& what) {
  dprintf(report_fd(), "whole run: %s\n", what.c_str());
  std::abort();
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }
  bool empty() const { return pos_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Mostly sizes around the two that matter, the expected one and the
// smallest that holds every location, so that most runs go all the way.
std::size_t image_size(std::uint8_t size_class, std::uint32_t amount) {
  switch (size_class % 8) {
    case 4:
      return kExpectedSize - 1024 + amount % 2049;
    case 5:
      return kLargest + 1 + amount % 1024;
    case 6:
      return kLargest - amount % 1024;
    case 7:
      return amount * 3;
    default:
      return kExpectedSize;
  }
}

std::vector<std::string> list_dir() {
  std::vector<std::string> names;
  DIR* dir = opendir(".");
  if (dir == nullptr) {
    fail("cannot list the working directory");
  }
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      names.push_back(name);
    }
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool is_directory(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::vector<unsigned char>> read_file(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    return std::nullopt;
  }
  std::vector<unsigned char> bytes;
  std::array<unsigned char, 65536> chunk{};
  for (std::size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
  }
  std::fclose(file);
  return bytes;
}

void write_file(const std::string& name, const std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    fail("cannot write the input image");
  }
}

void clear_dir() {
  for (const std::string& name : list_dir()) {
    const int removed = is_directory(name) ? rmdir(name.c_str()) : unlink(name.c_str());
    if (removed != 0) {
      fail("cannot remove " + name + ": " + std::strerror(errno));
    }
  }
}

struct Expected {
  bool save_seed = false;
  bool pretend = false;
  engine::MoreUpgrades more_upgrades = engine::MoreUpgrades::off;
  // 0 when the clock gives the seed.
  std::uint32_t seed = 0;
};

Expected read_arguments(const std::vector<std::string>& args) {
  Expected expected;
  for (const std::string& arg : args) {
    if (arg == "save_seed" || arg == "s") {
      expected.save_seed = true;
    } else if (arg == "pretend" || arg == "p") {
      expected.pretend = true;
    } else if (arg == "more_upgrades" || arg == "u") {
      expected.more_upgrades = engine::MoreUpgrades::on;
    } else {
      expected.seed = zidaza::fuzz::reference_seed(arg.c_str());
    }
  }
  return expected;
}

std::string shown(std::uint32_t seed) {
  return std::to_string(static_cast<std::int64_t>(seed) -
                        (seed >= 0x80000000U ? 0x100000000LL : 0));
}

std::string output_name_for(const Expected& expected, std::uint32_t seed) {
  return expected.save_seed ? "zqr" + shown(seed) + ".nes" : "zqr.nes";
}

bool holds_placement_of(const std::vector<unsigned char>& output, std::uint32_t seed,
                        engine::MoreUpgrades more_upgrades) {
  const engine::Placement placement = engine::placement_for_seed(seed, more_upgrades);
  for (std::size_t i = 0; i < engine::NUM_LOCATIONS; ++i) {
    if (output[static_cast<std::size_t>(engine::rom_offset[i])] != placement[i]) {
      return false;
    }
  }
  return true;
}

// The 37 codes at the offsets: the table's own codes rearranged, or with more
// upgrades 10 missiles, the 16 other codes of the table and 11 upgrades.
void check_placement(const std::vector<unsigned char>& output, engine::MoreUpgrades more_upgrades) {
  std::array<int, 256> counts{};
  for (std::int32_t offset : engine::rom_offset) {
    ++counts[output[static_cast<std::size_t>(offset)]];
  }
  std::array<int, 256> table{};
  for (engine::ItemCode code : engine::starting_items) {
    ++table[code];
  }
  if (more_upgrades == engine::MoreUpgrades::off) {
    if (counts != table) {
      fail("the placement is no rearrangement of the table's codes");
    }
    return;
  }
  if (counts[engine::ITEM_MISSILE] != table[engine::ITEM_MISSILE] - engine::MISSILE_REPLACEMENTS) {
    fail("more upgrades left " + std::to_string(counts[engine::ITEM_MISSILE]) + " missiles");
  }
  int upgrades = 0;
  for (std::size_t code = 0; code < counts.size(); ++code) {
    if (code == engine::ITEM_MISSILE) {
      continue;
    }
    const int extra = counts[code] - table[code];
    const bool in_pool = std::find(engine::upgrade_pool.begin(), engine::upgrade_pool.end(),
                                   code) != engine::upgrade_pool.end();
    if (extra < 0 || (extra > 0 && !in_pool)) {
      fail("more upgrades changed code " + std::to_string(code) + " by " + std::to_string(extra));
    }
    upgrades += extra;
  }
  if (upgrades != engine::MISSILE_REPLACEMENTS) {
    fail("more upgrades added " + std::to_string(upgrades) + " upgrades");
  }
}

}  // namespace

// libFuzzer calls this before it looks at its flags, -close_fd_mask included.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  report_fd() = dup(2);
  if (report_fd() < 0) {
    report_fd() = 2;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zidaza-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    fail("cannot make a private working directory");
  }
  work_dir() = pattern;
  std::atexit([] {
    if (chdir(work_dir().c_str()) == 0) {
      clear_dir();
      if (chdir("/") == 0) {
        rmdir(work_dir().c_str());
      }
    }
  });
  if (std::freopen("/dev/null", "w", stdout) == nullptr) {
    fail("cannot discard standard output");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t size_class = in.next();
  const std::uint32_t amount = static_cast<std::uint32_t>(in.next()) << 8 | in.next();
  const std::uint8_t flags = in.next();
  const bool no_input = (flags & 1) != 0;
  const bool blocked = (flags & 2) != 0;

  std::vector<std::string> args;
  for (int count = in.next() % 9; count > 0; --count) {
    std::string arg;
    for (int length = in.next() % 33; length > 0; --length) {
      arg.push_back(static_cast<char>(in.next()));
    }
    args.push_back(arg.c_str());
  }

  const std::size_t image_bytes = image_size(size_class, amount);
  std::vector<unsigned char> image(base_image().begin(),
                                   base_image().begin() + static_cast<std::ptrdiff_t>(image_bytes));
  while (!in.empty() && !image.empty()) {
    const std::uint8_t b0 = in.next();
    const std::uint8_t b1 = in.next();
    const std::uint8_t b2 = in.next();
    const std::uint8_t value = in.next();
    std::size_t offset = 0;
    if ((b0 & 0x80) != 0) {
      const auto location = static_cast<std::size_t>(engine::rom_offset[b1 % 37]);
      offset = location + static_cast<std::size_t>(static_cast<std::int8_t>(b2) % 5 + 5) % 5 - 2;
    } else {
      offset = (static_cast<std::size_t>(b0) << 16 | static_cast<std::size_t>(b1) << 8 | b2);
    }
    image[offset % image.size()] = value;
  }

  // Only the run itself works in the private directory: libFuzzer reads
  // its corpora and writes its findings relative to where it was started.
  const int home = open(".", O_RDONLY | O_DIRECTORY);
  if (home < 0 || chdir(work_dir().c_str()) != 0) {
    fail("cannot enter the private working directory");
  }
  if (!no_input) {
    write_file("zq.nes", image);
  }
  if (blocked && mkdir("zqr.nes", 0755) != 0) {
    fail("cannot make the blocking directory");
  }
  const std::vector<std::string> before = list_dir();

  std::vector<const char*> argv = {"zidaza"};
  for (const std::string& arg : args) {
    argv.push_back(arg.c_str());
  }
  const auto clock_before = static_cast<std::uint32_t>(std::time(nullptr));
  const int status = static_cast<int>(zidaza::console::run(argv));
  const auto clock_after = static_cast<std::uint32_t>(std::time(nullptr));
  std::fflush(stdout);

  if (status != 0 && status != 1) {
    fail("status " + std::to_string(status));
  }
  if (!no_input && read_file("zq.nes") != image) {
    fail("zq.nes changed");
  }

  const std::vector<std::string> after = list_dir();
  std::vector<std::string> outputs;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(outputs));
  if (!std::includes(after.begin(), after.end(), before.begin(), before.end())) {
    fail("an entry of the working directory went missing");
  }
  if (blocked && !is_directory("zqr.nes")) {
    fail("the directory zqr.nes was replaced");
  }

  const Expected expected = read_arguments(args);
  const bool readable = !no_input && image_bytes > kLargest;
  const bool output_blocked = blocked && !expected.save_seed;
  const bool writes = readable && !expected.pretend && !output_blocked;
  const int status_want = readable && (expected.pretend || !output_blocked) ? 0 : 1;
  if (status != status_want) {
    fail("status " + std::to_string(status) + ", want " + std::to_string(status_want));
  }
  if (outputs.size() != (writes ? 1U : 0U)) {
    fail(std::to_string(outputs.size()) + " new files");
  }

  if (writes) {
    const std::string& name = outputs[0];
    const std::optional<std::vector<unsigned char>> output = read_file(name);
    if (!output || output->size() != image.size()) {
      fail("output of " + std::to_string(output ? output->size() : 0) + " bytes, want " +
           std::to_string(image.size()));
    }
    std::vector<unsigned char> outside = *output;
    for (std::int32_t offset : engine::rom_offset) {
      outside[static_cast<std::size_t>(offset)] = image[static_cast<std::size_t>(offset)];
    }
    if (outside != image) {
      fail("the output differs from the input outside the location offsets");
    }
    check_placement(*output, expected.more_upgrades);

    // The name and the placement are those of the seed the arguments give,
    // or else of the clock's seed, a second between the start and the end.
    const std::uint32_t first = expected.seed != 0 ? expected.seed : clock_before;
    const std::uint32_t last = expected.seed != 0 ? expected.seed : clock_after;
    bool matched = false;
    for (std::uint32_t seed = first; !matched; ++seed) {
      matched = name == output_name_for(expected, seed) &&
                holds_placement_of(*output, seed, expected.more_upgrades);
      if (seed == last) {
        break;
      }
    }
    if (!matched) {
      fail("output " + name + " is no run of seed " +
           (expected.seed != 0 ? std::to_string(expected.seed) : "from the clock"));
    }
  }

  clear_dir();
  if (fchdir(home) != 0 || close(home) != 0) {
    fail("cannot return to the starting directory");
  }
  return 0;
}
