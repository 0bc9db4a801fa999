/*
 * Turns an image size into a Status: classify_image_size decides, and only a refused size reaches
 * refusal, which words the reason as a sentence or a clause.
 */
#include "core/image.h"

namespace zidaza::core {

namespace {

std::string refusal(ImageSize kind, std::int64_t size, std::string_view name, Phrasing phrasing) {
  const std::string file(name);
  const std::string bytes = std::to_string(size);
  const std::string expected = std::to_string(EXPECTED_IMAGE_SIZE);
  // The largest size still refused, so that the message can say "more than". It equals
  // engine::LARGEST_ROM_OFFSET: an image of exactly that many bytes lacks the byte at that offset.
  const std::string most_refused = std::to_string(SMALLEST_IMAGE_SIZE - 1);
  if (phrasing == Phrasing::clause) {
    if (kind == ImageSize::too_large) {
      return file + " has " + bytes +
             " bytes or more, far too large to be the expected cartridge image of " + expected +
             " bytes";
    }
    // check_image_size returns before this for accepted kinds, so a kind that is not too_large is
    // too_small here.
    return file + " is too small to hold every item location: it has " + bytes +
           " bytes, and it must have more than " + most_refused + " (the expected image has " +
           expected + ")";
  }
  if (kind == ImageSize::too_large) {
    return file + " has " + bytes + " bytes, far too large to be the expected cartridge image of " +
           expected + " bytes. Nothing written.";
  }
  return file + " is too small to be the expected cartridge image: it has " + bytes +
         " bytes, and it must have more than " + most_refused +
         " to hold every item location (the expected image has " + expected + "). Nothing written.";
}

}  // namespace

Status check_image_size(std::int64_t size, std::string_view name, Phrasing phrasing) {
  const ImageSize kind = classify_image_size(size);
  if (is_accepted(kind)) {
    return {};
  }
  return failure(refusal(kind, size, name, phrasing));
}

}  // namespace zidaza::core
