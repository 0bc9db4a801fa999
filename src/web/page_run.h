// One run of the page: the same reading of the seed, the same naming and the
// same placement as the console program, on an image that the page holds in
// memory, with the outcome reported as one JSON text for the page's script.
#ifndef ZIDAZA_WEB_PAGE_RUN_H
#define ZIDAZA_WEB_PAGE_RUN_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/run_settings.h"
#include "engine/placement.h"

namespace zidaza::web {

struct PageSettings {
  // The seed field as typed; empty or reading as 0 takes `clock_seed`.
  std::string_view seed_text;
  engine::MoreUpgrades more_upgrades = engine::MoreUpgrades::off;
  core::SaveSeed save_seed = core::SaveSeed::off;
  // The browser clock's seconds since the epoch, low 32 bits.
  std::uint32_t clock_seed = 0;
};

// Returns true when an image of `size` bytes can be randomized: larger than
// the largest location offset, and no larger than a signed 32-bit count.
bool image_size_accepted(std::int64_t size);

// Randomizes as zidaza would with the same seed and options, and stores the
// placement into `image`, which holds the whole picked file. When `size`
// (the picked file's length) is not accepted, leaves `image` alone; it may
// then be empty. Returns the report: a JSON object with "ok" (false when the
// image was refused), "messages" (the notes of the run, as the console
// prints them), "error" (why the image was refused, else ""), and when ok
// also "seedLine", "outputName", "checkCode" and "rows" (the spoiler, one
// object per location with "index", "offset", "group", "item", "mark",
// "requires" and "sphere", null when the location is never reached).
std::string randomize_image(std::int64_t size, std::span<unsigned char> image,
                            const PageSettings& settings);

}  // namespace zidaza::web

#endif  // ZIDAZA_WEB_PAGE_RUN_H
