// A patch file in the IPS format that turns a cartridge image into the same
// image with a placement stored in it, so that a layout can be shared
// without sharing the image.
#ifndef ZIDAZA_CORE_IPS_PATCH_H
#define ZIDAZA_CORE_IPS_PATCH_H

#include <span>
#include <vector>

#include "engine/location_table.h"

namespace zidaza::core {

// Returns the IPS patch that turns `original` into what patch_image makes of
// it with `placement`: the header "PATCH", then for each location, in
// location order, whose code in `placement` differs from the byte of
// `original` at its offset, one record (the offset in three bytes and the
// size 1 in two, both big-endian, then the code), then the footer "EOF".
// `original` must hold at least SMALLEST_IMAGE_SIZE bytes; nothing else of it
// is looked at, and the patch does not carry its size.
std::vector<unsigned char> ips_patch(
    std::span<const unsigned char> original,
    std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement);

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_IPS_PATCH_H
