// The functions that the page's script calls. The script asks for a buffer
// for the picked file, copies the file into it, then asks for the run; the
// report and the patched buffer stay valid until the next call.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "core/run_settings.h"
#include "core/seed.h"
#include "web/page_run.h"

namespace {

std::unique_ptr<unsigned char[]> image_buffer;
std::int64_t image_size = 0;
std::string report;

}  // namespace

extern "C" {

// Makes room for a picked file of `size` bytes (a JavaScript number) and
// returns where to copy it; returns null when the size is refused or the
// memory cannot be had, and the run then reports why.
EMSCRIPTEN_KEEPALIVE unsigned char* zidaza_prepare(double size) {
  image_buffer.reset();
  image_size = size < 0 ? 0 : static_cast<std::int64_t>(size);
  if (!zidaza::web::image_size_accepted(image_size)) {
    return nullptr;
  }
  image_buffer.reset(new (std::nothrow) unsigned char[static_cast<std::size_t>(image_size)]);
  return image_buffer.get();
}

// Randomizes the prepared file as zidaza would with `seed_text` and the two
// options (0 or 1), and returns the JSON report of the run.
EMSCRIPTEN_KEEPALIVE const char* zidaza_randomize(const char* seed_text, int more_upgrades,
                                                  int save_seed) {
  zidaza::web::PageSettings settings;
  settings.seed_text = seed_text == nullptr ? "" : seed_text;
  settings.more_upgrades =
      more_upgrades != 0 ? zidaza::engine::MoreUpgrades::on : zidaza::engine::MoreUpgrades::off;
  settings.save_seed = save_seed != 0 ? zidaza::core::SaveSeed::on : zidaza::core::SaveSeed::off;
  // The browser's clock, read through the same function as the console's.
  settings.clock_seed = zidaza::core::seed_from_clock();
  const std::size_t held = image_buffer ? static_cast<std::size_t>(image_size) : 0;
  report = zidaza::web::randomize_image(image_size, {image_buffer.get(), held}, settings);
  return report.c_str();
}

// Returns the start of the prepared, and after a run patched, file.
EMSCRIPTEN_KEEPALIVE unsigned char* zidaza_image() { return image_buffer.get(); }

// Releases the file.
EMSCRIPTEN_KEEPALIVE void zidaza_release() {
  image_buffer.reset();
  image_size = 0;
}

}  // extern "C"
