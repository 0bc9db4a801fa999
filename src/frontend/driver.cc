/*
 * Runs one randomization from the command line to the output file: it reads the image, takes
 * options and a seed from the arguments, randomizes a copy of the starting placement, patches the
 * image in memory and writes it out. read_arguments fills a Settings that run consults at the
 * later steps. The seed must be final before the output name and the generator are made, since
 * both take it.
 */
#include "frontend/driver.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/glibc_random.h"
#include "engine/location_table.h"
#include "engine/placement.h"
#include "frontend/image_io.h"
#include "frontend/seed.h"

namespace zidaza::frontend {
namespace {

struct Settings {
  std::uint32_t seed = 0;
  bool save_seed = false;
  bool pretend = false;
  engine::MoreUpgrades more_upgrades = engine::MoreUpgrades::off;
};

bool is_option(const char* arg, const char* word, const char* letter) {
  return std::strcmp(arg, word) == 0 || std::strcmp(arg, letter) == 0;
}

// Each argument is an option word or else a seed; none is ever rejected, and
// each announces itself as it is met.
void read_arguments(std::span<const char* const> args, Settings& settings) {
  // Skips the program's name, so `args` must hold at least one element. The last seed wins: with
  // "5 7", what 7 parses to replaces what 5 did.
  for (const char* arg : args.subspan(1)) {
    if (is_option(arg, "save_seed", "s")) {
      settings.save_seed = true;
      std::puts("Writing to file zqr[seednum].nes instead of zqr.nes");
    } else if (is_option(arg, "pretend", "p")) {
      settings.pretend = true;
      std::puts("Only pretending. Not writing any file.");
    } else if (is_option(arg, "more_upgrades", "u")) {
      settings.more_upgrades = engine::MoreUpgrades::on;
      std::puts("Replacing some missiles with random upgrades.");
    } else {
      settings.seed = parse_seed(arg);
      std::printf("Using userdefined seed: %u\n", static_cast<unsigned>(settings.seed));
    }
  }
}

}  // namespace

ExitStatus run(std::span<const char* const> args) {
  engine::Placement placement = engine::starting_items;
  Settings settings;

  std::puts("zidaza version 2.0\n");
  std::puts("Trying to read zq.nes");
  std::optional<Image> image = read_image();
  if (!image) {
    return ExitStatus::failure;
  }

  OutputName output_name{};
  std::strcpy(output_name.data(), "zqr.nes");

  std::printf("\nnumber of args %d\n", static_cast<int>(args.size()));
  read_arguments(args, settings);

  // Zero stands for no seed given, so an argument that parse_seed turns into 0 gets the clock's
  // seed too.
  if (settings.seed == 0) {
    std::puts("Generating a seed based on time (seconds since Epoch).");
    settings.seed = seed_from_clock();
  }
  if (settings.save_seed) {
    output_name = seed_output_name(settings.seed);
    std::printf("Your file will be saved as %s \n", output_name.data());
  }
  std::printf("Your seed number is: %d\n", static_cast<int>(signed_seed(settings.seed)));

  engine::GlibcRandom generator(settings.seed);
  engine::randomize_placement(placement, settings.more_upgrades, generator);

  // The span only borrows the bytes, so `image` must live until the write is over.
  const std::span<unsigned char> bytes(image->bytes.get(), static_cast<std::size_t>(image->size));
  patch_image(bytes, engine::rom_offset, placement);
  // Pretending skips the write alone: an image that cannot be read still ends the run in failure.
  if (!settings.pretend && !write_image(bytes, image->source, output_name.data())) {
    return ExitStatus::failure;
  }
  return ExitStatus::success;
}

}  // namespace zidaza::frontend
