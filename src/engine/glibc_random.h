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

class GlibcRandom {
 public:
  // The most draws that draws_below makes at once.
  static constexpr std::size_t MAX_RUN = 372;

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
    std::array<std::uint32_t, kDegree> table{};
    auto word = static_cast<std::int32_t>(seed);
    table[0] = static_cast<std::uint32_t>(word);
    for (std::size_t i = 1; i < kDegree; ++i) {
      const std::int64_t hi = word / 127773;
      const std::int64_t lo = word % 127773;
      std::int64_t next = 16807 * lo - 2836 * hi;
      if (next < 0) {
        next += 2147483647;
      }
      word = static_cast<std::int32_t>(next);
      table[i] = static_cast<std::uint32_t>(word);
    }
    // The library's first step adds table[0] to table[kSeparation], so read
    // as a sequence the table runs from table[kSeparation] to the end, then
    // wraps to table[0]: each new word is the one kDegree back plus the one
    // kSeparation back.
    std::copy(table.begin() + kSeparation, table.end(), words_.begin());
    std::copy(table.begin(), table.begin() + kSeparation, words_.begin() + kDegree - kSeparation);
    extend(kDegree);
    next_ = kDegree;
    for (int i = 0; i < kDiscarded; ++i) {
      static_cast<void>(next());
    }
  }

  // Returns the next result, from 0 to 2^31 - 1, as rand() would.
  std::int32_t next() {
    if (next_ == kWords) {
      make_room(1);
    }
    return static_cast<std::int32_t>(words_[next_++] >> 1);
  }

  // Makes the next `count` draws below n at once, exactly as `count` calls
  // of next() reduced by % n would, and moves past them: out[t] is the t-th
  // (count at most out.size()).
  // The entries of `out` after the first `count` receive the draws that come
  // next, made ahead but not moved past, so that the whole array is made in
  // one loop of fixed length; keep its size a multiple of 16 and at most
  // MAX_RUN.
  template <std::uint32_t n, std::size_t size>
  void draws_below(std::array<std::uint8_t, size>& out, std::size_t count) {
    static_assert(size <= MAX_RUN && n <= 256);
    make_room(size);
    const std::uint32_t* __restrict words = words_.data() + next_;
    std::uint8_t* __restrict draws = out.data();
    for (std::size_t t = 0; t < size; ++t) {
      draws[t] = static_cast<std::uint8_t>((words[t] >> 1) % n);
    }
    next_ += count;
  }

  // Moves past the next `count` results (at most MAX_RUN) without looking
  // at them, as `count` calls of next() would.
  void discard(std::size_t count) {
    make_room(count);
    next_ += count;
  }

 private:
  static constexpr std::size_t kDegree = 31;
  static constexpr std::size_t kSeparation = 3;
  static constexpr int kDiscarded = 310;
  // The words in use; two more follow as slack for extend.
  static constexpr std::size_t kWords = kDegree + MAX_RUN;

  // Makes sure that `count` unread words follow next_: when too few are
  // left, the unread ones and the kDegree before them, all that later words
  // are made from, move to the front and the rest of the buffer is filled.
  void make_room(std::size_t count) {
    if (kWords - next_ >= count) {
      return;
    }
    const std::size_t kept = kWords - next_ + kDegree;
    std::copy(words_.begin() + static_cast<std::ptrdiff_t>(kWords - kept), words_.begin() + kWords,
              words_.begin());
    extend(kept);
    next_ = kDegree;
  }

  // Makes words from index `from` (at least kDegree) up to kWords.
  void extend(std::size_t from) {
    // Each word is the one kDegree back plus the one kSeparation back. The
    // latter are carried in three running sums, so that no word waits for
    // one just stored.
    std::uint32_t* w = words_.data();
    std::uint32_t a = w[from - 3];
    std::uint32_t b = w[from - 2];
    std::uint32_t c = w[from - 1];
    // The last group of three may run into the slack behind kWords.
    for (std::size_t j = from; j < kWords; j += kSeparation) {
      a += w[j - kDegree];
      w[j] = a;
      b += w[j + 1 - kDegree];
      w[j + 1] = b;
      c += w[j + 2 - kDegree];
      w[j + 2] = c;
    }
  }

  // Unsigned words, so that the additions wrap as the C library's do.
  // words_[next_] is the next result's word, and the kDegree words before
  // it are always those that came before it.
  std::array<std::uint32_t, kWords + kSeparation - 1> words_{};
  std::size_t next_ = kDegree;
};

}  // namespace zidaza::engine

#endif  // ZIDAZA_ENGINE_GLIBC_RANDOM_H
