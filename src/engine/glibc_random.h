// The pseudo-random generator behind every draw: the additive feedback
// generator that the GNU C library's srand and rand use by default, rebuilt
// here so that one seed gives one placement on every platform.
#ifndef ZIDAZA_ENGINE_GLIBC_RANDOM_H
#define ZIDAZA_ENGINE_GLIBC_RANDOM_H

#include <array>
#include <cstdint>

namespace zidaza::engine {

class GlibcRandom {
 public:
  // Seeds the generator as srand(seed) would; a seed of 0 acts as 1.
  explicit GlibcRandom(std::uint32_t seed) { reseed(seed); }

  // Reseeds as srand(seed) would.
  void reseed(std::uint32_t seed) {
    if (seed == 0) {
      seed = 1;
    }
    // The seed is taken as a signed 32-bit word, and the table is filled with
    // Schrage's method for 16807 * x mod (2^31 - 1), truncating divisions
    // included, exactly as the C library does.
    auto word = static_cast<std::int32_t>(seed);
    state_[0] = static_cast<std::uint32_t>(word);
    for (std::size_t i = 1; i < kDegree; ++i) {
      const std::int64_t hi = word / 127773;
      const std::int64_t lo = word % 127773;
      std::int64_t next = 16807 * lo - 2836 * hi;
      if (next < 0) {
        next += 2147483647;
      }
      word = static_cast<std::int32_t>(next);
      state_[i] = static_cast<std::uint32_t>(word);
    }
    front_ = kSeparation;
    rear_ = 0;
    for (int i = 0; i < kDiscarded; ++i) {
      static_cast<void>(next());
    }
  }

  // Returns the next result, from 0 to 2^31 - 1, as rand() would.
  std::int32_t next() {
    const std::uint32_t value = state_[front_] + state_[rear_];
    state_[front_] = value;
    front_ = front_ + 1 == kDegree ? 0 : front_ + 1;
    rear_ = rear_ + 1 == kDegree ? 0 : rear_ + 1;
    return static_cast<std::int32_t>(value >> 1);
  }

 private:
  static constexpr std::size_t kDegree = 31;
  static constexpr std::size_t kSeparation = 3;
  static constexpr int kDiscarded = 310;

  // Unsigned words, so that the additions wrap as the C library's do.
  std::array<std::uint32_t, kDegree> state_{};
  std::size_t front_ = kSeparation;
  std::size_t rear_ = 0;
};

}  // namespace zidaza::engine

#endif  // ZIDAZA_ENGINE_GLIBC_RANDOM_H
