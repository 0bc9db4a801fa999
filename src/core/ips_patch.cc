#include "core/ips_patch.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zidaza::core {
namespace {

constexpr std::string_view kHeader = "PATCH";
constexpr std::string_view kFooter = "EOF";

// A record's offset has three bytes, and an offset that spells "EOF" would be
// read as the footer.
static_assert(engine::LARGEST_ROM_OFFSET < 0x454F46, "an offset would read as the footer");

// Byte by byte: g++ 12 takes a range insert here for an overflowing copy and
// warns.
void append(std::vector<unsigned char>& out, std::string_view text) {
  for (const char c : text) {
    out.push_back(static_cast<unsigned char>(c));
  }
}

}  // namespace

std::vector<unsigned char> ips_patch(
    std::span<const unsigned char> original,
    std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement) {
  std::vector<unsigned char> out;
  out.reserve(kHeader.size() + 6 * engine::NUM_LOCATIONS + kFooter.size());
  append(out, kHeader);
  for (std::size_t i = 0; i < engine::NUM_LOCATIONS; ++i) {
    const auto offset = static_cast<std::uint32_t>(engine::rom_offset[i]);
    if (original[offset] == placement[i]) {
      continue;
    }
    out.push_back(static_cast<unsigned char>(offset >> 16 & 0xFFU));
    out.push_back(static_cast<unsigned char>(offset >> 8 & 0xFFU));
    out.push_back(static_cast<unsigned char>(offset & 0xFFU));
    // The size is never 0, which would make a run-length record.
    out.push_back(0);
    out.push_back(1);
    out.push_back(placement[i]);
  }
  append(out, kFooter);
  return out;
}

}  // namespace zidaza::core
