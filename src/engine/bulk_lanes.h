// The bulk engine's one source, compiled once for each vector unit: the
// runs of kLanes seeds side by side, each lane drawing its own seed's words
// in exactly the order of a single run. The words and their remainders are
// made for all lanes at once, in loops over the lanes that the compiler turns
// into vector instructions; the exchanges and the verdicts, which differ
// from lane to lane, are made lane by lane.
//
// Include it only from a form's own source file, after bulk_kernel.h and
// inside that form's target region: everything here has internal linkage,
// so that each form's code stays its own and no vector instruction leaks
// into code that the others share.
#ifndef ZIDAZA_ENGINE_BULK_LANES_H
#define ZIDAZA_ENGINE_BULK_LANES_H

#include "engine/bulk_kernel.h"

namespace zidaza::engine::bulk_detail {
namespace {

// The remainder below 37 or 7 of a draw (below 2^31), by a multiplication:
// for these divisors and draws, (x * m) >> s is exactly x / d.
inline std::uint32_t below_37(std::uint32_t draw) {
  const auto quotient = static_cast<std::uint32_t>((std::uint64_t{draw} * 3714566311U) >> 37);
  return draw - quotient * 37U;
}
inline std::uint32_t below_7(std::uint32_t draw) {
  const auto quotient = static_cast<std::uint32_t>((std::uint64_t{draw} * 2454267027U) >> 34);
  return draw - quotient * 7U;
}

// kLanes words, one per lane, with the arithmetic of each lane apart: a
// vector of the compilers' extension where there is one, so that the
// operations below are vector instructions whatever the vectorizer makes of
// loops, else an array.
template <std::size_t kLanes>
struct LaneWords;
#if defined(__GNUC__)
template <>
struct LaneWords<4> {
  typedef std::uint32_t type __attribute__((vector_size(16)));
  typedef std::uint64_t wide __attribute__((vector_size(32)));
};
template <>
struct LaneWords<8> {
  typedef std::uint32_t type __attribute__((vector_size(32)));
  typedef std::uint64_t wide __attribute__((vector_size(64)));
};
template <>
struct LaneWords<16> {
  typedef std::uint32_t type __attribute__((vector_size(64)));
  typedef std::uint64_t wide __attribute__((vector_size(128)));
};

// How a form reduces its lanes' draws: by one vector multiplication, where
// the unit multiplies 64-bit lanes, or lane by lane.
enum class Reduce { vector, each };

// Each lane's word below 2^31, reduced below 37.
template <std::size_t kLanes, Reduce reduce>
inline typename LaneWords<kLanes>::type lanes_below_37(typename LaneWords<kLanes>::type draws) {
  if constexpr (reduce == Reduce::each) {
    for (std::size_t i = 0; i < kLanes; ++i) {
      draws[i] = below_37(draws[i]);
    }
    return draws;
  }
  using Type = typename LaneWords<kLanes>::type;
  using Wide = typename LaneWords<kLanes>::wide;
  const Type quotient =
      __builtin_convertvector((__builtin_convertvector(draws, Wide) * 3714566311U) >> 37, Type);
  return draws - quotient * 37U;
}
#else
template <std::size_t kLanes>
struct LaneWords {
  struct type {
    std::array<std::uint32_t, kLanes> lane{};
    std::uint32_t& operator[](std::size_t i) { return lane[i]; }
    std::uint32_t operator[](std::size_t i) const { return lane[i]; }
    type operator+(const type& other) const {
      type sum;
      for (std::size_t i = 0; i < kLanes; ++i) {
        sum.lane[i] = lane[i] + other.lane[i];
      }
      return sum;
    }
    type operator>>(int shift) const {
      type shifted;
      for (std::size_t i = 0; i < kLanes; ++i) {
        shifted.lane[i] = lane[i] >> shift;
      }
      return shifted;
    }
  };
};

enum class Reduce { vector, each };

template <std::size_t kLanes, Reduce>
inline typename LaneWords<kLanes>::type lanes_below_37(typename LaneWords<kLanes>::type draws) {
  for (std::size_t i = 0; i < kLanes; ++i) {
    draws[i] = below_37(draws[i]);
  }
  return draws;
}
#endif

template <std::size_t kLanes, Reduce reduce>
class LaneRuns {
 public:
  LaneRuns(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades, PlacementSink& sink)
      : next_seed_(first), last_seed_(last), more_upgrades_(more_upgrades), sink_(sink) {}

  // Places every seed of the range.
  void run() {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      start_lane(lane);
    }
    while (busy_lanes_ > 0) {
      attempt();
    }
    flush();
  }

 private:
  using Lanes = typename LaneWords<kLanes>::type;
  static constexpr std::size_t kHistory = GLIBC_DEGREE;
  static constexpr std::size_t kPass = NUM_LOCATIONS;
  static constexpr std::size_t kChoice = std::size_t{NUM_LOCATIONS} * NUM_KEY_ITEMS;
  // An attempt draws as much as the five passes before the first one.
  static constexpr std::size_t kStep = kPass + kChoice;
  static_assert(kStep == SHUFFLE_PASSES * kPass);
  static constexpr std::size_t kOutput = 256;

  // The words of kLanes runs: at[n][lane], the first kHistory the last ones
  // made, then up to kStep new ones.
  struct Words {
    alignas(64) Lanes at[kHistory + kStep];

    // Makes `count` new words after the history.
    void make(std::size_t count) {
      // The word GLIBC_SEPARATION back is carried in three running sums, one
      // per interleaved chain, so that no word waits for one just stored.
      static_assert(GLIBC_SEPARATION == 3);
      Lanes back3 = at[kHistory - 3];
      Lanes back2 = at[kHistory - 2];
      Lanes back1 = at[kHistory - 1];
      for (std::size_t n = kHistory; n < kHistory + count; ++n) {
        const Lanes word = back3 + at[n - kHistory];
        at[n] = word;
        back3 = back2;
        back2 = back1;
        back1 = word;
      }
    }

    // Makes the last kHistory of the `count` new words the history.
    void keep_last(std::size_t count) {
      for (std::size_t n = 0; n < kHistory; ++n) {
        at[n] = at[n + count];
      }
    }

    // The draw that new word t of the lane gives.
    std::uint32_t draw(std::size_t t, std::size_t lane) const {
      return at[kHistory + t][lane] >> 1;
    }
  };

  // Locations below 37 of the first `count` new words.
  struct Reduced {
    alignas(64) Lanes at[kStep];

    void make(const Words& words, std::size_t count) {
      for (std::size_t t = 0; t < count; ++t) {
        at[t] = lanes_below_37<kLanes, reduce>(words.at[kHistory + t] >> 1);
      }
    }
  };

  // Exchanges, in each lane, entry i of pass p with the entry that the pass's
  // draw i names, for the `passes` passes whose draws are in `reduced`.
  static void shuffle(std::array<Placement, kLanes>& placements, const Reduced& reduced,
                      std::size_t passes) {
    for (std::size_t p = 0; p < passes; ++p) {
      for (std::size_t i = 0; i < kPass; ++i) {
        // Lane by lane within one step of the pass, so that the exchanges of
        // different lanes overlap.
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
          swap_uc(placements[lane][i], placements[lane][reduced.at[p * kPass + i][lane]]);
        }
      }
    }
  }

  // Makes the next kLanes runs of the range up to their first attempt:
  // seeding, the missile replacement, the five passes. Lanes beyond the
  // range are left out of `prepared_count_`.
  void prepare() {
    prepared_count_ = 0;
    prepared_used_ = 0;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      // Lanes past the range make the words of seed 1, never used.
      const bool in_range = next_seed_ <= last_seed_;
      const auto seed = static_cast<std::uint32_t>(in_range ? next_seed_ : 1);
      if (in_range) {
        prepared_seed_[lane] = seed;
        ++prepared_count_;
        ++next_seed_;
      }
      const std::array<std::uint32_t, GLIBC_DEGREE> first = glibc_seed_words(seed);
      for (std::size_t n = 0; n < kHistory; ++n) {
        prepared_.at[n][lane] = first[n];
      }
      prepared_placement_[lane] = starting_items;
    }
    for (std::size_t left = GLIBC_DISCARDED; left > 0;) {
      const std::size_t count = left < kStep ? left : kStep;
      prepared_.make(count);
      prepared_.keep_last(count);
      left -= count;
    }
    if (more_upgrades_ == MoreUpgrades::on) {
      // The missiles replaced are the first MISSILE_REPLACEMENTS of the
      // table's own column, whatever the draws.
      prepared_.make(MISSILE_REPLACEMENTS);
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        for (std::size_t u = 0; u < replaced_missiles.size(); ++u) {
          prepared_placement_[lane][replaced_missiles[u]] =
              upgrade_pool[below_7(prepared_.draw(u, lane))];
        }
      }
      prepared_.keep_last(MISSILE_REPLACEMENTS);
    }
    prepared_.make(kStep);
    reduced_.make(prepared_, kStep);
    shuffle(prepared_placement_, reduced_, SHUFFLE_PASSES);
    prepared_.keep_last(kStep);
  }

  // Gives the lane the next seed of the range, or leaves it idle.
  void start_lane(std::size_t lane) {
    if (prepared_used_ == prepared_count_) {
      if (next_seed_ > last_seed_) {
        busy_[lane] = false;
        return;
      }
      prepare();
    }
    const std::size_t from = prepared_used_++;
    for (std::size_t n = 0; n < kHistory; ++n) {
      words_.at[n][lane] = prepared_.at[n][from];
    }
    placements_[lane] = prepared_placement_[from];
    seeds_[lane] = prepared_seed_[from];
    attempts_[lane] = 0;
    if (!busy_[lane]) {
      busy_[lane] = true;
      ++busy_lanes_;
    }
  }

  // One placement attempt in every lane; a lane whose attempt is accepted
  // hands its seed on and takes the next one.
  void attempt() {
    words_.make(kStep);
    reduced_.make(words_, kPass);
    shuffle(placements_, reduced_, 1);
    std::array<std::size_t, kLanes> done{};
    std::size_t done_count = 0;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      if (!busy_[lane]) {
        continue;
      }
      ++attempts_[lane];
      // As in randomize_placement: the copy choice's draws are looked at
      // only when some choice could pass.
      if (!some_copies_may_pass(placements_[lane])) {
        continue;
      }
      // The lanes of a word lie side by side, as the elements of an array.
      const StridedDraws draws{
          reinterpret_cast<const std::uint32_t*>(&words_.at[kHistory + kPass]) + lane, kLanes};
      if (check_reachability(choose_with(placements_[lane], draws)) == 1) {
        done[done_count++] = lane;
      }
    }
    words_.keep_last(kStep);
    for (std::size_t d = 0; d < done_count; ++d) {
      const std::size_t lane = done[d];
      output_[output_count_++] = {seeds_[lane], attempts_[lane], placements_[lane]};
      if (output_count_ == kOutput) {
        flush();
      }
      busy_[lane] = false;
      --busy_lanes_;
      start_lane(lane);
    }
  }

  void flush() {
    sink_.take(std::span<const PlacedSeed>(output_.data(), output_count_));
    output_count_ = 0;
  }

  Words words_;
  Reduced reduced_;
  std::array<Placement, kLanes> placements_{};
  std::array<std::uint32_t, kLanes> seeds_{};
  std::array<std::int32_t, kLanes> attempts_{};
  std::array<bool, kLanes> busy_{};
  std::size_t busy_lanes_ = 0;

  Words prepared_;
  std::array<Placement, kLanes> prepared_placement_{};
  std::array<std::uint32_t, kLanes> prepared_seed_{};
  std::size_t prepared_count_ = 0;
  std::size_t prepared_used_ = 0;

  // Wider than 32 bits, so that a range that ends at 2^32 - 1 ends.
  std::uint64_t next_seed_;
  std::uint64_t last_seed_;
  MoreUpgrades more_upgrades_;
  PlacementSink& sink_;
  std::array<PlacedSeed, kOutput> output_{};
  std::size_t output_count_ = 0;
};

// Places the seeds of the range with kLanes lanes, reducing as `reduce` says. Its state is a few
// kilobytes: on the heap, so that a thread's stack need not hold it.
template <std::size_t kLanes, Reduce reduce>
void place_with_lanes(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                      PlacementSink& sink) {
  const auto runs = std::make_unique<LaneRuns<kLanes, reduce>>(first, last, more_upgrades, sink);
  runs->run();
}

}  // namespace
}  // namespace zidaza::engine::bulk_detail

#endif  // ZIDAZA_ENGINE_BULK_LANES_H
