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
// discarded, for each of several seeds (words[s] for seeds[s]), in the order
// in which the sequence reads them: each later word is the one GLIBC_DEGREE
// back plus the one GLIBC_SEPARATION back. A seed of 0 acts as 1. The seeds
// are worked on step by step together, so that their chains of
// multiplications overlap.
template <std::size_t count>
constexpr std::array<std::array<std::uint32_t, GLIBC_DEGREE>, count> glibc_seed_words(
    const std::array<std::uint32_t, count>& seeds) {
  // Each seed is taken as a signed 32-bit word, and the table is filled
  // with Schrage's method for 16807 * x mod (2^31 - 1), truncating divisions
  // included, exactly as the C library does.
  std::array<std::array<std::uint32_t, count>, GLIBC_DEGREE> table{};
  std::array<std::int32_t, count> word{};
  for (std::size_t s = 0; s < count; ++s) {
    word[s] = static_cast<std::int32_t>(seeds[s] == 0 ? 1 : seeds[s]);
    table[0][s] = static_cast<std::uint32_t>(word[s]);
  }
  for (std::size_t i = 1; i < GLIBC_DEGREE; ++i) {
    for (std::size_t s = 0; s < count; ++s) {
      const std::int64_t hi = word[s] / 127773;
      const std::int64_t lo = word[s] % 127773;
      std::int64_t next = 16807 * lo - 2836 * hi;
      if (next < 0) {
        next += 2147483647;
      }
      word[s] = static_cast<std::int32_t>(next);
      table[i][s] = static_cast<std::uint32_t>(word[s]);
    }
  }
  // The library's first step adds table[0] to table[GLIBC_SEPARATION], so
  // read as a sequence the table runs from table[GLIBC_SEPARATION] to the
  // end, then wraps to table[0].
  std::array<std::array<std::uint32_t, GLIBC_DEGREE>, count> words{};
  for (std::size_t s = 0; s < count; ++s) {
    for (std::size_t i = 0; i < GLIBC_DEGREE; ++i) {
      const std::size_t from = i + GLIBC_SEPARATION;
      words[s][i] = table[from < GLIBC_DEGREE ? from : from - GLIBC_DEGREE][s];
    }
  }
  return words;
}

// The same for one seed.
constexpr std::array<std::uint32_t, GLIBC_DEGREE> glibc_seed_words(std::uint32_t seed) {
  return glibc_seed_words(std::array<std::uint32_t, 1>{seed})[0];
}

// Makes `count` words of the sequence into out[0] to out[count - 1]: word t
// is back[t], the word GLIBC_DEGREE before it, plus the word
// GLIBC_SEPARATION before it, which is the last word of the same one of the
// interleaved chains; chains[j] holds the last word of the chain of out[j],
// and on return those of the words to come. use(t, word) sees each word as
// soon as it is made, in order. Word is an unsigned 32-bit integer, or a
// vector of them with elementwise addition (one sequence per element), so
// that a single sequence and many side by side step alike.
template <std::size_t count, class Word, class Use>
[[gnu::always_inline]] inline void glibc_chain_words(Word* out, const Word* back,
                                                     std::array<Word, GLIBC_SEPARATION>& chains,
                                                     Use&& use) {
  // Each chain carried as a running sum, so that no word waits for one just
  // stored; unsigned, so that the additions wrap as the C library's do.
  static_assert(GLIBC_SEPARATION == 3);
  Word a = chains[0];
  Word b = chains[1];
  Word c = chains[2];
  const auto step = [out, back, &use](Word& chain, std::size_t t) {
    chain += back[t];
    out[t] = chain;
    use(t, chain);
  };
  // Two words of each chain per round, so that the loop's own count costs
  // little beside them.
  std::size_t t = 0;
  for (; t + 6 <= count; t += 6) {
    step(a, t);
    step(b, t + 1);
    step(c, t + 2);
    step(a, t + 3);
    step(b, t + 4);
    step(c, t + 5);
  }
  constexpr std::size_t left = count % 6;
  if constexpr (left >= 1) {
    step(a, t);
  }
  if constexpr (left >= 2) {
    step(b, t + 1);
  }
  if constexpr (left >= 3) {
    step(c, t + 2);
  }
  if constexpr (left >= 4) {
    step(a, t + 3);
  }
  if constexpr (left >= 5) {
    step(b, t + 4);
  }
  // The word after the last made is on the chain count % 3.
  const std::array<Word, GLIBC_SEPARATION> last = {a, b, c};
  for (std::size_t j = 0; j < GLIBC_SEPARATION; ++j) {
    chains[j] = last[(count + j) % GLIBC_SEPARATION];
  }
}

class GlibcRandom {
 public:
  // The most words that one call of make or make_each makes.
  static constexpr std::size_t MAX_MAKE = 185;

  // Seeds the generator as srand(seed) would; a seed of 0 acts as 1.
  explicit GlibcRandom(std::uint32_t seed) { reseed(seed); }

  // Reseeds as srand(seed) would.
  void reseed(std::uint32_t seed) {
    const std::array<std::uint32_t, GLIBC_DEGREE> first = glibc_seed_words(seed);
    std::copy(first.begin(), first.end(), words_.begin());
    end_ = GLIBC_DEGREE;
    // The discarded words, in pieces that fit.
    static_assert(GLIBC_DISCARDED == 2 * 155);
    make<155>();
    make<155>();
  }

  // Returns the next result, from 0 to 2^31 - 1, as rand() would.
  std::int32_t next() { return static_cast<std::int32_t>(*make<1>() >> 1); }

  // Makes the next `count` words at once and moves past them, as `count`
  // calls of next() would: result t is word t >> 1. The words stay valid
  // until the next call that draws.
  template <std::size_t count>
  const std::uint32_t* make() {
    return make_each<count>([](std::size_t, std::int32_t) {});
  }

  // The same, handing each result to use(t, result) as soon as it is made,
  // for t from 0 to count - 1 in order.
  template <std::size_t count, class Use>
  [[gnu::always_inline]] inline const std::uint32_t* make_each(Use&& use) {
    static_assert(count >= 1 && count <= MAX_MAKE);
    if (end_ + count > kWords) {
      // Only the last GLIBC_DEGREE words are needed for those to come.
      std::array<std::uint32_t, GLIBC_DEGREE> last;
      std::copy(words_.begin() + static_cast<std::ptrdiff_t>(end_ - GLIBC_DEGREE),
                words_.begin() + static_cast<std::ptrdiff_t>(end_), last.begin());
      std::copy(last.begin(), last.end(), words_.begin());
      end_ = GLIBC_DEGREE;
    }
    std::uint32_t* w = words_.data() + end_;
    end_ += count;
    std::array<std::uint32_t, GLIBC_SEPARATION> chains = {w[-3], w[-2], w[-1]};
    glibc_chain_words<count>(w, w - GLIBC_DEGREE, chains,
                             [&use](std::size_t t, std::uint32_t word) {
                               use(t, static_cast<std::int32_t>(word >> 1));
                             });
    return w;
  }

  // The last GLIBC_DEGREE words made, oldest first: all that the words to
  // come are made from.
  std::array<std::uint32_t, GLIBC_DEGREE> history() const {
    std::array<std::uint32_t, GLIBC_DEGREE> words{};
    std::copy(words_.begin() + static_cast<std::ptrdiff_t>(end_ - GLIBC_DEGREE),
              words_.begin() + static_cast<std::ptrdiff_t>(end_), words.begin());
    return words;
  }

 private:
  // Room for several whole placement attempts after the history, so that
  // the last words move to the front only every few attempts.
  static constexpr std::size_t kWords = GLIBC_DEGREE + 4 * MAX_MAKE;

  // words_[end_ - GLIBC_DEGREE] to words_[end_ - 1] are the last words made,
  // oldest first. The index is of another type than the words, so that the
  // compiler knows that storing a word leaves it alone.
  std::array<std::uint32_t, kWords> words_{};
  std::size_t end_ = GLIBC_DEGREE;
};

}  // namespace zidaza::engine

#endif  // ZIDAZA_ENGINE_GLIBC_RANDOM_H
