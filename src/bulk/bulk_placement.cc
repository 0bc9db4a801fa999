#include "bulk/bulk_placement.h"

#include <array>

#include "bulk/bulk_kernel.h"

namespace zidaza::bulk {
namespace {

// The usable units, widest first, found once.
struct Usable {
  std::array<VectorUnit, 3> units{};
  std::size_t count = 0;
};

Usable find_usable() {
  Usable usable;
#if defined(ZIDAZA_BULK_X86)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq")) {
    usable.units[usable.count++] = VectorUnit::avx512;
  }
  if (__builtin_cpu_supports("avx2")) {
    usable.units[usable.count++] = VectorUnit::avx2;
  }
#endif
  usable.units[usable.count++] = VectorUnit::baseline;
  return usable;
}

const Usable& usable() {
  static const Usable found = find_usable();
  return found;
}

}  // namespace

std::span<const VectorUnit> usable_vector_units() {
  return std::span<const VectorUnit>(usable().units.data(), usable().count);
}

VectorUnit widest_vector_unit() { return usable().units[0]; }

const char* vector_unit_name(VectorUnit unit) {
  switch (unit) {
    case VectorUnit::avx512:
      return "avx512";
    case VectorUnit::avx2:
      return "avx2";
    case VectorUnit::baseline:
      break;
  }
#if defined(__x86_64__) || defined(_M_X64)
  return "sse2";
#else
  return "portable";
#endif
}

int vector_unit_lanes(VectorUnit unit) {
  switch (unit) {
    case VectorUnit::avx512:
      return 16;
    case VectorUnit::avx2:
      return 8;
    case VectorUnit::baseline:
      break;
  }
  return 4;
}

void place_seeds(std::uint32_t first, std::uint32_t last, engine::MoreUpgrades more_upgrades,
                 PlacementSink& sink, VectorUnit unit) {
  switch (unit) {
#if defined(ZIDAZA_BULK_X86)
    case VectorUnit::avx512:
      detail::place_seeds_avx512(first, last, more_upgrades, sink);
      return;
    case VectorUnit::avx2:
      detail::place_seeds_avx2(first, last, more_upgrades, sink);
      return;
#else
    case VectorUnit::avx512:
    case VectorUnit::avx2:
#endif
    case VectorUnit::baseline:
      break;
  }
  detail::place_seeds_baseline(first, last, more_upgrades, sink);
}

void place_seeds(std::uint32_t first, std::uint32_t last, engine::MoreUpgrades more_upgrades,
                 PlacementSink& sink) {
  place_seeds(first, last, more_upgrades, sink, widest_vector_unit());
}

}  // namespace zidaza::bulk
