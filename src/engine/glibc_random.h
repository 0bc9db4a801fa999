// The pseudo-random generator behind every draw: the additive feedback
// generator that the GNU C library's srand and rand use by default, rebuilt
// here so that one seed gives one placement on every platform.
#ifndef ZIDAZA_ENGINE_GLIBC_RANDOM_H
#define ZIDAZA_ENGINE_GLIBC_RANDOM_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace zidaza::engine {

// The generator's constants: each word is the one GLIBC_DEGREE back plus the
// one GLIBC_SEPARATION back, and seeding throws the first GLIBC_DISCARDED
// words away.
inline constexpr std::size_t GLIBC_DEGREE = 31;
inline constexpr std::size_t GLIBC_SEPARATION = 3;
inline constexpr int GLIBC_DISCARDED = 310;

// The GLIBC_DEGREE words that srand(seed) fills in before anything is
// discarded, in the order in which the sequence reads them: each later word
// is the one GLIBC_DEGREE back plus the one GLIBC_SEPARATION back. A seed of
// 0 acts as 1.
constexpr std::array<std::uint32_t, GLIBC_DEGREE> glibc_seed_words(std::uint32_t seed) {
  if (seed == 0) {
    seed = 1;
  }
  // The seed is taken as a signed 32-bit word, and the table is filled with
  // Schrage's method for 16807 * x mod (2^31 - 1), truncating divisions
  // included, exactly as the C library does.
  std::array<std::uint32_t, GLIBC_DEGREE> table{};
  auto word = static_cast<std::int32_t>(seed);
  table[0] = static_cast<std::uint32_t>(word);
  for (std::size_t i = 1; i < GLIBC_DEGREE; ++i) {
    const std::int64_t hi = word / 127773;
    const std::int64_t lo = word % 127773;
    std::int64_t next = 16807 * lo - 2836 * hi;
    if (next < 0) {
      next += 2147483647;
    }
    word = static_cast<std::int32_t>(next);
    table[i] = static_cast<std::uint32_t>(word);
  }
  // The library's first step adds table[0] to table[GLIBC_SEPARATION], so
  // read as a sequence the table runs from table[GLIBC_SEPARATION] to the
  // end, then wraps to table[0].
  std::array<std::uint32_t, GLIBC_DEGREE> words{};
  for (std::size_t i = 0; i < GLIBC_DEGREE; ++i) {
    words[i] = table[(i + GLIBC_SEPARATION) % GLIBC_DEGREE];
  }
  return words;
}

class GlibcRandom {
 public:
  // Seeds the generator as srand(seed) would; a seed of 0 acts as 1.
  explicit GlibcRandom(std::uint32_t seed) { reseed(seed); }

  // Reseeds as srand(seed) would.
  void reseed(std::uint32_t seed) {
    const std::array<std::uint32_t, GLIBC_DEGREE> first = glibc_seed_words(seed);
    std::copy(first.begin(), first.end(), words_.begin());
    make_block();
    // Moves past the discarded words a block at a time, then within one.
    for (std::size_t i = 0; i < GLIBC_DISCARDED / kBlock; ++i) {
      refill();
    }
    next_ = GLIBC_DEGREE + GLIBC_DISCARDED % kBlock;
  }

  // Returns the next result, from 0 to 2^31 - 1, as rand() would.
  std::int32_t next() {
    if (next_ == kWords) {
      refill();
    }
    return static_cast<std::int32_t>(words_[next_++] >> 1);
  }

  // The last GLIBC_DEGREE words made, oldest first: all that the words to
  // come are made from.
  std::array<std::uint32_t, GLIBC_DEGREE> history() const {
    std::array<std::uint32_t, GLIBC_DEGREE> words{};
    std::copy(words_.begin() + static_cast<std::ptrdiff_t>(next_ - GLIBC_DEGREE),
              words_.begin() + static_cast<std::ptrdiff_t>(next_), words.begin());
    return words;
  }

 private:
  // Words are made kBlock at a time, a multiple of GLIBC_SEPARATION, after
  // the GLIBC_DEGREE words that came before them.
  static constexpr std::size_t kBlock = 62 * GLIBC_SEPARATION;
  static constexpr std::size_t kWords = GLIBC_DEGREE + kBlock;

  // Moves the last GLIBC_DEGREE words to the front and makes the next block.
  void refill() {
    // A copy of fixed length, which compilers make in place, calling nothing.
    std::array<std::uint32_t, GLIBC_DEGREE> last;
    std::copy(words_.begin() + kBlock, words_.end(), last.begin());
    std::copy(last.begin(), last.end(), words_.begin());
    make_block();
    next_ = GLIBC_DEGREE;
  }

  // Makes words_[GLIBC_DEGREE] onwards from the GLIBC_DEGREE words before.
  void make_block() {
    // The word GLIBC_SEPARATION back is the last word of the same one of the
    // three interleaved chains, carried as that chain's running sum, so that
    // no word waits for one just stored. Unsigned, so that the additions
    // wrap as the C library's do.
    static_assert(GLIBC_SEPARATION == 3);
    std::uint32_t* w = words_.data();
    std::uint32_t a = w[GLIBC_DEGREE - 3];
    std::uint32_t b = w[GLIBC_DEGREE - 2];
    std::uint32_t c = w[GLIBC_DEGREE - 1];
    for (std::size_t j = GLIBC_DEGREE; j < kWords; j += 3) {
      a += w[j - GLIBC_DEGREE];
      w[j] = a;
      b += w[j + 1 - GLIBC_DEGREE];
      w[j + 1] = b;
      c += w[j + 2 - GLIBC_DEGREE];
      w[j + 2] = c;
    }
  }

  // words_[next_] is the next result's word, and the GLIBC_DEGREE words
  // before it are always those that came before it. The index is of another
  // type than the words, so that the compiler knows that storing a word
  // leaves it alone.
  std::array<std::uint32_t, kWords> words_{};
  std::size_t next_ = kWords;
};

}  // namespace zidaza::engine

#endif  // ZIDAZA_ENGINE_GLIBC_RANDOM_H
