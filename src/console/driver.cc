/*
 * Carries out one run in a fixed order: the image is read and its size accepted before the
 * arguments are settled, then the placement is stored into the image in memory, and writing comes
 * last. A failed read or write ends the run with ExitStatus::failure.
 */
#include "console/driver.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/image_io.h"
#include "core/image.h"
#include "core/run_settings.h"
#include "engine/location_table.h"
#include "engine/placement.h"

namespace zidaza::console {

core::ExitStatus run(std::span<const char* const> args) {
  std::puts("zidaza version 2.0\n");
  std::puts("Trying to read zq.nes");
  std::optional<Image> image = read_image();
  if (!image) {
    return core::ExitStatus::failure;
  }

  // The count includes the program's own name: for "zidaza 42" it prints 2, while `words` below
  // holds only "42".
  std::printf("\nnumber of args %d\n", static_cast<int>(args.size()));
  // The program's own name is never looked at.
  const std::vector<std::string_view> words(args.empty() ? args.end() : args.begin() + 1,
                                            args.end());
  const core::RunSettings settings = core::settle_run(words, core::clock_fallback());
  for (const std::string& note : settings.notes) {
    std::puts(note.c_str());
  }
  std::puts(settings.seed_line.c_str());

  const engine::Placement placement =
      engine::placement_for_seed(settings.seed, settings.more_upgrades);
  const std::span<unsigned char> bytes(image->bytes.get(), static_cast<std::size_t>(image->size));
  // The offsets are not checked here; read_image has already refused an image too short to hold
  // the largest one.
  core::patch_image(bytes, engine::rom_offset, placement);
  if (settings.pretend == core::Pretend::off && !write_image(bytes, settings.output_name.c_str())) {
    return core::ExitStatus::failure;
  }
  return core::ExitStatus::success;
}

}  // namespace zidaza::console
