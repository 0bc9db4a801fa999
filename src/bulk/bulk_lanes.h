// The bulk engine's one source, compiled once for each vector unit: the
// runs of several seeds side by side, one per lane, each lane drawing its own
// seed's words in exactly the order of a single run. The words, their
// remainders and the early rejection are made for all lanes at once; the
// exchanges and the copy choice, which differ from lane to lane, are made
// lane by lane, the copy choice only in the lanes that the early rejection
// lets through.
//
// A form is a struct that gives the number of lanes and the vector of one
// word per lane, and the two steps that each vector unit does its own way
// (PortableForm below does them everywhere): the locations of the lanes'
// draws, and the early rejection.
//
// Include it only from a form's own source file, after bulk_kernel.h and
// inside that form's target region: everything here has internal linkage,
// so that each form's code stays its own and no vector instruction leaks
// into code that the others share.
#ifndef ZIDAZA_BULK_BULK_LANES_H
#define ZIDAZA_BULK_BULK_LANES_H

#include "bulk/bulk_kernel.h"

namespace zidaza::bulk::detail {
namespace {

// The remainder below 7 of a draw (below 2^31), by a multiplication: for
// this divisor and these draws, (x * m) >> s is exactly x / 7.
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
template <std::size_t kLanes>
struct LaneWords {
  typedef std::uint32_t type __attribute__((vector_size(4 * kLanes)));
  typedef std::uint64_t wide __attribute__((vector_size(8 * kLanes)));
};
#else
template <std::size_t kLanes>
struct LaneWords {
  struct type {
    std::array<std::uint32_t, kLanes> lane{};
    std::uint32_t& operator[](std::size_t i) { return lane[i]; }
    std::uint32_t operator[](std::size_t i) const { return lane[i]; }
    type& operator+=(const type& other) {
      for (std::size_t i = 0; i < kLanes; ++i) {
        lane[i] += other.lane[i];
      }
      return *this;
    }
  };
};
#endif

// The steps of a form in plain code, for any number of lanes: a form for a
// particular vector unit takes them over and replaces those it does better.
template <std::size_t kLanes>
struct PortableForm {
  static constexpr std::size_t lanes = kLanes;
  using Lanes = typename LaneWords<kLanes>::type;

  // For each lane, the place in the rows (location * kLanes + lane) of the
  // location that the lane's word gives as a draw below NUM_LOCATIONS.
  static Lanes row_places(Lanes words) {
#if defined(__GNUC__)
    using Wide = typename LaneWords<kLanes>::wide;
    Lanes lane_of{};
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      lane_of[lane] = static_cast<std::uint32_t>(lane);
    }
    // The quotient as below_locations makes it, lane by lane in 64 bits.
    const Lanes draws = words >> 1;
    const Lanes quotient = __builtin_convertvector(
        (__builtin_convertvector(draws, Wide) * kLocationsMultiplier) >> kLocationsShift, Lanes);
    return (draws - quotient * static_cast<std::uint32_t>(NUM_LOCATIONS)) *
               static_cast<std::uint32_t>(kLanes) +
           lane_of;
#else
    Lanes places;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      places[lane] = static_cast<std::uint32_t>(
          below_locations(static_cast<std::int32_t>(words[lane] >> 1)) * kLanes + lane);
    }
    return places;
#endif
  }

  // The early rejection of every lane's placement, `rows` holding the
  // placements location by location: sets each lane's any_copy_fields, the
  // low and the high 32 bits apart, and returns the lanes (bit lane) whose
  // fields let every key item be collected.
  static std::uint32_t may_pass(const ItemCode* rows, std::uint32_t* low_fields,
                                std::uint32_t* high_fields) {
    std::uint32_t passing = 0;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      const std::uint64_t fields = any_copy_fields_at(ColumnCodes{rows, kLanes, lane});
      low_fields[lane] = static_cast<std::uint32_t>(fields);
      high_fields[lane] = static_cast<std::uint32_t>(fields >> 32);
      passing |= collect_from_fields(fields) == ALL_KEYS ? 1U << lane : 0U;
    }
    return passing;
  }
};

template <class Form>
class LaneRuns {
 public:
  LaneRuns(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades, PlacementSink& sink)
      : next_seed_(first), last_seed_(last), more_upgrades_(more_upgrades), sink_(sink) {}

  // Places every seed of the range.
  void run() {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      start_lane(lane);
    }
    while (busy_ != 0) {
      attempt();
    }
    flush();
  }

 private:
  static constexpr std::size_t kLanes = Form::lanes;
  static_assert(kLanes <= 32);
  using Lanes = typename Form::Lanes;
  static constexpr std::size_t kHistory = GLIBC_DEGREE;
  static constexpr std::size_t kPass = NUM_LOCATIONS;
  static constexpr std::size_t kChoice = std::size_t{NUM_LOCATIONS} * NUM_KEY_ITEMS;
  // An attempt draws as much as the five passes before the first one.
  static constexpr std::size_t kStep = kPass + kChoice;
  static_assert(kStep == SHUFFLE_PASSES * kPass);
  // Placed seeds go to the sink this many at a time: few, so that they stay
  // in the first-level cache with the words.
  static constexpr std::size_t kOutput = 32;

  // The words of kLanes runs: at[n][lane], the first kHistory the last ones
  // made, then up to kPass new ones.
  struct Words {
    alignas(64) Lanes at[kHistory + kPass];

    // Makes `count` new words after the history.
    void make(std::size_t count) {
      // The word GLIBC_SEPARATION back is carried in three running sums, one
      // per interleaved chain, so that no word waits for one just stored.
      static_assert(GLIBC_SEPARATION == 3);
      Lanes a = at[kHistory - 3];
      Lanes b = at[kHistory - 2];
      Lanes c = at[kHistory - 1];
      std::size_t n = kHistory;
      for (; n + 3 <= kHistory + count; n += 3) {
        a += at[n - kHistory];
        at[n] = a;
        b += at[n + 1 - kHistory];
        at[n + 1] = b;
        c += at[n + 2 - kHistory];
        at[n + 2] = c;
      }
      if (n < kHistory + count) {
        a += at[n - kHistory];
        at[n] = a;
      }
      if (n + 1 < kHistory + count) {
        b += at[n + 1 - kHistory];
        at[n + 1] = b;
      }
    }

    // Makes the last kHistory of the `count` new words the history.
    void keep_last(std::size_t count) {
      for (std::size_t n = 0; n < kHistory; ++n) {
        at[n] = at[n + count];
      }
    }

    // The lanes' words side by side, as the elements of an array: word n of
    // lane l is element n * kLanes + l.
    const std::uint32_t* elements() const { return reinterpret_cast<const std::uint32_t*>(at); }

    // The draw that new word t of the lane gives.
    std::uint32_t draw(std::size_t t, std::size_t lane) const {
      return elements()[(kHistory + t) * kLanes + lane] >> 1;
    }
  };

  // The words of kLanes runs, attempt by attempt: each attempt's kStep
  // words go into the other of two blocks, made from the last kHistory words
  // of the block before, so that no word is ever moved.
  struct Blocks {
    alignas(64) Lanes at[2][kStep];
    std::size_t current = 0;

    // History word n (0 to kHistory - 1, oldest first) of the words to come.
    Lanes& history(std::size_t n) { return at[current][kStep - kHistory + n]; }

    // The words of the attempt last made, side by side as the elements of
    // an array: word t of lane l is element t * kLanes + l.
    const Lanes* words() const { return at[current]; }
    const std::uint32_t* elements() const {
      return reinterpret_cast<const std::uint32_t*>(at[current]);
    }

    // Makes the next attempt's words.
    void make() {
      const Lanes* old = at[current];
      current ^= 1;
      Lanes* w = at[current];
      // The three interleaved chains carried as running sums, as in Words;
      // the first kHistory words reach back into the old block. With 31 and
      // 185, word 30 ends the first part on the chain of word 0, and the
      // second part starts on the next chain.
      static_assert(GLIBC_SEPARATION == 3 && kHistory % 3 == 1 && kStep % 3 == 2);
      Lanes a = old[kStep - 3];
      Lanes b = old[kStep - 2];
      Lanes c = old[kStep - 1];
      const Lanes* back = old + (kStep - kHistory);
      std::size_t n = 0;
      for (; n + 3 < kHistory; n += 3) {
        a += back[n];
        w[n] = a;
        b += back[n + 1];
        w[n + 1] = b;
        c += back[n + 2];
        w[n + 2] = c;
      }
      a += back[n];
      w[n] = a;
      for (n = kHistory; n + 3 <= kStep; n += 3) {
        b += w[n - kHistory];
        w[n] = b;
        c += w[n + 1 - kHistory];
        w[n + 1] = c;
        a += w[n + 2 - kHistory];
        w[n + 2] = a;
      }
      b += w[n - kHistory];
      w[n] = b;
    }
  };

  // The placements of kLanes runs, location by location: the code of lane
  // l at location loc is at[loc * kLanes + l].
  struct Rows {
    alignas(64) ItemCode at[std::size_t{NUM_LOCATIONS} * kLanes];

    void set_column(std::size_t lane, std::span<const ItemCode, NUM_LOCATIONS> placement) {
      for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
        at[loc * kLanes + lane] = placement[loc];
      }
    }

    Placement column(std::size_t lane) const {
      Placement placement;
      for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
        placement[loc] = at[loc * kLanes + lane];
      }
      return placement;
    }
  };

  // Makes, in every lane, the `passes` shuffle passes whose words are
  // words[0] onwards.
  void shuffle(Rows& rows, const Lanes* words, std::size_t passes) {
    for (std::size_t p = 0; p < passes; ++p) {
      for (std::size_t i = 0; i < kPass; ++i) {
        places_[i] = Form::row_places(words[p * kPass + i]);
      }
      for (std::size_t i = 0; i < kPass; ++i) {
        exchange_step(rows, i);
      }
    }
  }

  // Step i of a pass in every lane: entry i exchanged with the entry at the
  // lane's draw, whose place in the rows is places_[i]. Lane by lane, so
  // that the exchanges of different lanes overlap; on a little-endian
  // machine row i is read and written as whole words of several lanes, which
  // is the same, as each lane's exchange touches its own column only: its
  // drawn entry is read before its own entry of row i is written.
  void exchange_step(Rows& rows, std::size_t i) {
    ItemCode* row = rows.at + i * kLanes;
    if constexpr (std::endian::native == std::endian::little && kLanes % 4 == 0) {
      using Group = std::conditional_t<kLanes % 8 == 0, std::uint64_t, std::uint32_t>;
      constexpr std::size_t kGroup = sizeof(Group);
      for (std::size_t first = 0; first < kLanes; first += kGroup) {
        Group old;
        std::memcpy(&old, row + first, kGroup);
        Group drawn = 0;
        for (std::size_t j = 0; j < kGroup; ++j) {
          ItemCode& other = rows.at[places_[i][first + j]];
          drawn |= static_cast<Group>(Group{other} << (8 * j));
          other = static_cast<ItemCode>(old >> (8 * j));
        }
        std::memcpy(row + first, &drawn, kGroup);
      }
    } else {
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        swap_uc(row[lane], rows.at[places_[i][lane]]);
      }
    }
  }

  // Makes the next kLanes runs of the range up to their first attempt:
  // seeding, the missile replacement, the five passes. Lanes beyond the
  // range are left out of `prepared_count_`.
  void prepare() {
    prepared_count_ = 0;
    prepared_used_ = 0;
    std::array<std::uint32_t, kLanes> seeds{};
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      // Lanes past the range make the words of seed 1, never used.
      const bool in_range = next_seed_ <= last_seed_;
      seeds[lane] = static_cast<std::uint32_t>(in_range ? next_seed_ : 1);
      if (in_range) {
        prepared_seed_[lane] = seeds[lane];
        ++prepared_count_;
        ++next_seed_;
      }
    }
    const auto first = glibc_seed_words(seeds);
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      for (std::size_t n = 0; n < kHistory; ++n) {
        prepared_.at[n][lane] = first[lane][n];
      }
    }
    for (std::size_t left = GLIBC_DISCARDED; left > 0;) {
      const std::size_t count = left < kPass ? left : kPass;
      prepared_.make(count);
      prepared_.keep_last(count);
      left -= count;
    }
    if (more_upgrades_ == MoreUpgrades::on) {
      // The missiles replaced are the first MISSILE_REPLACEMENTS of the
      // table's own column, whatever the draws; the table's copies of each
      // key item change by the upgrades alone.
      prepared_.make(MISSILE_REPLACEMENTS);
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        Placement upgraded = starting_items;
        std::array<std::int32_t, NUM_KEY_ITEMS> copies = starting_copies;
        for (std::size_t u = 0; u < replaced_missiles.size(); ++u) {
          const ItemCode code = upgrade_pool[below_7(prepared_.draw(u, lane))];
          upgraded[replaced_missiles[u]] = code;
          for (std::size_t k = 0; k < NUM_KEY_ITEMS; ++k) {
            copies[k] += (code == key_items[k] ? 1 : 0) - (k == kMissileKey ? 1 : 0);
          }
        }
        prepared_plan_[lane] = plan_copy_choice(copies);
        prepared_rows_.set_column(lane, upgraded);
      }
      prepared_.keep_last(MISSILE_REPLACEMENTS);
    } else {
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        prepared_plan_[lane] = starting_plan;
        prepared_rows_.set_column(lane, starting_items);
      }
    }
    // A pass at a time, so that the words of the new runs take little room.
    for (int pass = 0; pass < SHUFFLE_PASSES; ++pass) {
      prepared_.make(kPass);
      shuffle(prepared_rows_, prepared_.at + kHistory, 1);
      prepared_.keep_last(kPass);
    }
  }

  // Gives the lane the next seed of the range, or leaves it idle.
  void start_lane(std::size_t lane) {
    const std::uint32_t bit = 1U << lane;
    if (prepared_used_ == prepared_count_) {
      if (next_seed_ > last_seed_) {
        busy_ &= ~bit;
        return;
      }
      prepare();
    }
    const std::size_t from = prepared_used_++;
    for (std::size_t n = 0; n < kHistory; ++n) {
      blocks_.history(n)[lane] = prepared_.at[n][from];
    }
    for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
      rows_.at[loc * kLanes + lane] = prepared_rows_.at[loc * kLanes + from];
    }
    plans_[lane] = prepared_plan_[from];
    seeds_[lane] = prepared_seed_[from];
    attempts_[lane] = 0;
    busy_ |= bit;
  }

  // One placement attempt in every lane; a lane whose attempt is accepted
  // hands its seed on and takes the next one.
  void attempt() {
    blocks_.make();
    shuffle(rows_, blocks_.words(), 1);
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      ++attempts_[lane];
    }
    // As in randomize_placement: the copy choice's draws are looked at only
    // where some choice could pass.
    alignas(64) std::uint32_t low_fields[kLanes];
    alignas(64) std::uint32_t high_fields[kLanes];
    std::uint32_t open = Form::may_pass(rows_.at, low_fields, high_fields) & busy_;
    std::uint32_t done = 0;
    while (open != 0) {
      const auto lane = static_cast<std::size_t>(std::countr_zero(open));
      open &= open - 1;
      const std::uint64_t fields = std::uint64_t{high_fields[lane]} << 32 | low_fields[lane];
      const StridedDraws draws{blocks_.elements() + kPass * kLanes + lane, kLanes};
      if (chosen_copies_pass(fields, plans_[lane], ColumnCodes{rows_.at, kLanes, lane}, draws)) {
        done |= 1U << lane;
      }
    }
    while (done != 0) {
      const auto lane = static_cast<std::size_t>(std::countr_zero(done));
      done &= done - 1;
      output_[output_count_++] = {seeds_[lane], attempts_[lane], rows_.column(lane)};
      if (output_count_ == kOutput) {
        flush();
      }
      start_lane(lane);
    }
  }

  void flush() {
    sink_.take(std::span<const PlacedSeed>(output_.data(), output_count_));
    output_count_ = 0;
  }

  Blocks blocks_;
  Rows rows_;
  // The places in the rows of one pass's draws.
  alignas(64) Lanes places_[kPass];
  std::array<CopyPlan, kLanes> plans_{};
  std::array<std::uint32_t, kLanes> seeds_{};
  std::array<std::int32_t, kLanes> attempts_{};
  // The lanes with a seed (bit lane).
  std::uint32_t busy_ = 0;

  Words prepared_;
  Rows prepared_rows_;
  std::array<CopyPlan, kLanes> prepared_plan_{};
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

// Places the seeds of the range with the form. Its state is a few tens of
// kilobytes: on the heap, so that a thread's stack need not hold it.
template <class Form>
void place_with(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                PlacementSink& sink) {
  const auto runs = std::make_unique<LaneRuns<Form>>(first, last, more_upgrades, sink);
  runs->run();
}

}  // namespace
}  // namespace zidaza::bulk::detail

#endif  // ZIDAZA_BULK_BULK_LANES_H
