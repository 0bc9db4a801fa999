#include "engine/glibc_random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace zidaza::engine {
namespace {

// Results of the C library's generator, written down once so that this holds
// on every platform, whatever its own rand does.
TEST(GlibcRandom, KnownResults) {
  struct Known {
    std::uint32_t seed;
    std::vector<std::int32_t> first;
  };
  const Known known[] = {
      {1, {1804289383, 846930886, 1681692777, 1714636915, 1957747793}},
      {0, {1804289383, 846930886, 1681692777, 1714636915, 1957747793}},
      {42, {71876166, 708592740, 1483128881, 907283241, 442951012}},
      {4294967295U, {254925627, 1205188300, 366127624, 1401405153, 76053476}},
  };
  for (const Known& k : known) {
    GlibcRandom generator(k.seed);
    for (std::size_t i = 0; i < k.first.size(); ++i) {
      EXPECT_EQ(generator.next(), k.first[i]) << "seed " << k.seed << " draw " << i;
    }
  }
}

TEST(GlibcRandom, ReseedStartsOver) {
  GlibcRandom generator(7);
  const std::int32_t first = generator.next();
  generator.next();
  generator.reseed(7);
  EXPECT_EQ(generator.next(), first);
}

TEST(GlibcRandom, HistoryHoldsTheLastWordsOldestFirst) {
  // Past the ring's wrap at several points: 0, 1, 30, 31 and 100 draws.
  for (int made : {0, 1, 30, 31, 100}) {
    GlibcRandom generator(42);
    for (int i = 0; i < made; ++i) {
      generator.next();
    }
    const auto words = generator.history();
    // Each word to come is the one 31 back plus the one 3 back.
    GlibcRandom same(42);
    for (int i = 0; i < made; ++i) {
      same.next();
    }
    std::vector<std::uint32_t> sequence(words.begin(), words.end());
    for (int i = 0; i < 40; ++i) {
      const std::size_t n = sequence.size();
      sequence.push_back(sequence[n - 31] + sequence[n - 3]);
      ASSERT_EQ(static_cast<std::int32_t>(sequence.back() >> 1), same.next())
          << "after " << made << " draws, word " << i;
    }
  }
}

TEST(GlibcRandom, BlocksGiveTheSameResultsAsSingleDraws) {
  // Blocks of the sizes the engine asks for, in an order that leaves the
  // buffer's end at every offset, over far more words than it holds.
  GlibcRandom blocks(12345);
  GlibcRandom single(12345);
  std::size_t made = 0;
  const auto expect_block = [&](const std::uint32_t* words, std::size_t count) {
    for (std::size_t t = 0; t < count; ++t) {
      ASSERT_EQ(static_cast<std::int32_t>(words[t] >> 1), single.next()) << "result " << made + t;
    }
    made += count;
  };
  for (int round = 0; round < 40; ++round) {
    expect_block(blocks.make<37>(), 37);
    expect_block(blocks.make<148>(), 148);
    expect_block(blocks.make<1>(), 1);
    std::vector<std::int32_t> handed;
    const std::uint32_t* words = blocks.make_each<185>([&](std::size_t t, std::int32_t result) {
      EXPECT_EQ(t, handed.size());
      handed.push_back(result);
    });
    for (std::size_t t = 0; t < handed.size(); ++t) {
      EXPECT_EQ(handed[t], static_cast<std::int32_t>(words[t] >> 1));
    }
    expect_block(words, 185);
    ASSERT_EQ(blocks.next(), single.next());
    ++made;
  }
  EXPECT_EQ(blocks.history(), single.history());
}

#if defined(__GLIBC__)
TEST(GlibcRandom, MatchesTheCLibrarysRand) {
  const std::uint32_t seeds[] = {0U,          1U,          2U,          3U,          42U,
                                 1000U,       12345U,      65535U,      65536U,      1000000007U,
                                 2147483646U, 2147483647U, 2147483648U, 2147483649U, 3000000000U,
                                 4000000000U, 4294967294U, 4294967295U};
  for (std::uint32_t seed : seeds) {
    std::srand(seed);
    GlibcRandom generator(seed);
    for (int i = 0; i < 20000; ++i) {
      const int expected = std::rand();
      ASSERT_EQ(generator.next(), expected) << "seed " << seed << " draw " << i;
    }
  }
  // A wide spread of seeds, fewer draws each.
  for (std::uint32_t seed = 5; seed < 4000000000U; seed += 7919U * 1009U) {
    std::srand(seed);
    GlibcRandom generator(seed);
    for (int i = 0; i < 500; ++i) {
      const int expected = std::rand();
      ASSERT_EQ(generator.next(), expected) << "seed " << seed << " draw " << i;
    }
  }
}
#endif

}  // namespace
}  // namespace zidaza::engine
