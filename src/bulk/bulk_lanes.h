// The bulk engine's one source, compiled once for each form: the runs of
// several seeds side by side, one per lane, each lane drawing its own seed's
// words in exactly the order of a single run. The words, their remainders
// and the early rejection are made for all lanes at once, with the engine's
// own rules (glibc_chain_words, keys_reached_in) over vectors of lanes; the
// exchanges and the copy choice, which differ from lane to lane, are made
// lane by lane, the copy choice only in the lanes that the early rejection
// lets through.
//
// A form's file gives a struct of its lanes (LaneByLane below gives the
// steps for any vector of lanes, and a form for a particular vector unit
// takes over those it does better):
//   Vector                the words of all lanes, with elementwise +, -, *,
//                         &, |, and shifts by a number or by a Vector;
//   lanes, name           how many lanes, and the form's name;
//   quotient(v)           each lane's (v * kLocationsMultiplier) >>
//                         kLocationsShift, the quotient of below_locations;
//   KeyBits, key_bits(row), widen(bits)
//                         the key_bit_of_code of each lane's code in a row of
//                         the placements, then one per lane's word;
//   lookup(table, v)      each lane's table[v], v below kCodeTable;
//   lanes_equal(v, x)     the lanes (bit lane) whose word is x;
//   tracks_positions      whether, without more_upgrades, the passes of the
//                         attempts move the positions of the entries that are
//                         not missiles instead of exchanging bytes.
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

// kLanes words in a plain array, with the arithmetic of each lane apart:
// the portable form's vector, for any compiler.
template <std::size_t kLanes>
struct PlainLanes {
  std::array<std::uint32_t, kLanes> lane{};

  std::uint32_t& operator[](std::size_t i) { return lane[i]; }
  std::uint32_t operator[](std::size_t i) const { return lane[i]; }

  template <class Op>
  friend PlainLanes each(const PlainLanes& a, const PlainLanes& b, Op op) {
    PlainLanes result;
    for (std::size_t i = 0; i < kLanes; ++i) {
      result.lane[i] = static_cast<std::uint32_t>(op(a.lane[i], b.lane[i]));
    }
    return result;
  }
  static PlainLanes all(std::uint32_t x) {
    PlainLanes result;
    result.lane.fill(x);
    return result;
  }

  friend PlainLanes operator+(const PlainLanes& a, const PlainLanes& b) {
    return each(a, b, [](std::uint32_t x, std::uint32_t y) { return x + y; });
  }
  friend PlainLanes operator-(const PlainLanes& a, const PlainLanes& b) {
    return each(a, b, [](std::uint32_t x, std::uint32_t y) { return x - y; });
  }
  friend PlainLanes operator*(const PlainLanes& a, std::uint32_t y) {
    return each(a, all(y), [](std::uint32_t x, std::uint32_t z) { return x * z; });
  }
  friend PlainLanes operator&(const PlainLanes& a, const PlainLanes& b) {
    return each(a, b, [](std::uint32_t x, std::uint32_t y) { return x & y; });
  }
  friend PlainLanes operator&(const PlainLanes& a, std::uint32_t y) { return a & all(y); }
  friend PlainLanes operator|(const PlainLanes& a, const PlainLanes& b) {
    return each(a, b, [](std::uint32_t x, std::uint32_t y) { return x | y; });
  }
  friend PlainLanes operator>>(const PlainLanes& a, const PlainLanes& b) {
    return each(a, b, [](std::uint32_t x, std::uint32_t y) { return x >> y; });
  }
  friend PlainLanes operator>>(const PlainLanes& a, std::size_t y) {
    return a >> all(static_cast<std::uint32_t>(y));
  }
  friend PlainLanes operator<<(const PlainLanes& a, std::size_t y) {
    return each(a, all(static_cast<std::uint32_t>(y)),
                [](std::uint32_t x, std::uint32_t z) { return x << z; });
  }
  PlainLanes& operator+=(const PlainLanes& b) { return *this = *this + b; }
  PlainLanes& operator|=(const PlainLanes& b) { return *this = *this | b; }
};

// The steps of a form lane by lane, for any Vector of kLanes words.
template <class VectorOfLanes, std::size_t kLanes>
struct LaneByLane {
  using Vector = VectorOfLanes;
  using KeyBits = Vector;
  static constexpr std::size_t lanes = kLanes;
  static constexpr bool tracks_positions = false;
  static_assert(sizeof(Vector) == sizeof(std::uint32_t) * kLanes);

  static Vector quotient(const Vector& draws) {
    Vector q{};
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      q[lane] = static_cast<std::uint32_t>((draws[lane] * kLocationsMultiplier) >> kLocationsShift);
    }
    return q;
  }

  static KeyBits key_bits(const ItemCode* row) {
    KeyBits bits{};
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      bits[lane] = key_bit_of_code[row[lane]];
    }
    return bits;
  }

  static Vector widen(const KeyBits& bits) { return bits; }

  static Vector lookup(const std::array<std::uint32_t, kCodeTable>& table, const Vector& index) {
    Vector found{};
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      found[lane] = table[index[lane]];
    }
    return found;
  }

  static std::uint32_t lanes_equal(const Vector& v, std::uint32_t x) {
    std::uint32_t equal = 0;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      equal |= v[lane] == x ? 1U << lane : 0U;
    }
    return equal;
  }
};

// The compilers' vector of kLanes words, whose operators are vector
// instructions whatever the vectorizer makes of loops.
#if defined(__GNUC__)
template <std::size_t kLanes>
struct GnuLanes {
  typedef std::uint32_t type __attribute__((vector_size(sizeof(std::uint32_t) * kLanes)));
};

// A vector of kBytes bytes, for the positions of the entries of a placement.
template <std::size_t kBytes>
struct GnuBytes {
  typedef std::uint8_t type __attribute__((vector_size(kBytes)));
};
#endif

// The entries of the starting placement that are not missiles: without
// more_upgrades, every placement of a run holds exactly these, and missiles
// everywhere else.
inline constexpr std::size_t kNotMissiles = [] {
  std::size_t count = 0;
  for (const ItemCode code : starting_items) {
    count += code == ITEM_MISSILE ? 0 : 1;
  }
  return count;
}();
// Their positions are held in a power of two of slots; those beyond
// kNotMissiles hold a position no draw reaches. The slots hold the codes of
// those entries in the order of the codes, each code's slots one after the
// other from first_slot_of_code[code]: entries of one code are alike, so
// which of them stands where makes no difference to the placement.
inline constexpr std::size_t kTrackedSlots = std::bit_ceil(kNotMissiles);
inline constexpr std::uint8_t kNoPosition = 0xFF;
static_assert(kNoPosition >= NUM_LOCATIONS);
inline constexpr std::array<ItemCode, kTrackedSlots> code_of_slot = [] {
  std::array<ItemCode, kTrackedSlots> codes{};
  std::size_t j = 0;
  for (std::size_t code = 0; code < kCodeTable; ++code) {
    for (const ItemCode item : starting_items) {
      if (item == code && item != ITEM_MISSILE) {
        codes[j++] = item;
      }
    }
  }
  return codes;
}();
inline constexpr std::array<std::uint8_t, kCodeTable> first_slot_of_code = [] {
  std::array<std::uint8_t, kCodeTable> first{};
  for (std::size_t j = kNotMissiles; j-- > 0;) {
    first[code_of_slot[j]] = static_cast<std::uint8_t>(j);
  }
  return first;
}();

// Where a form tracks positions: for each lane, the position of each entry
// that is not a missile, slot by slot, four slots to a lane's word, so that
// a lane's location made four bytes of its word serves every slot of the
// lane. Slot j of lane l is byte j % 4 of word l of vector j / 4, element
// (j / 4) * 4 * lanes + 4 * l + j % 4 of the bytes. The vectors are those of
// the form, seen as bytes.
template <bool kTracks, class Vector>
struct TrackedEntries {};
#if defined(__GNUC__)
template <class Vector>
struct TrackedEntries<true, Vector> {
  static constexpr std::size_t kPerWord = sizeof(std::uint32_t);
  static constexpr std::size_t kLanes = sizeof(Vector) / kPerWord;
  static constexpr std::size_t kElements = kTrackedSlots * kLanes;
  static constexpr std::size_t kVectors = kTrackedSlots / kPerWord;
  static_assert(kVectors * kPerWord == kTrackedSlots);
  using Bytes = typename GnuBytes<sizeof(Vector)>::type;
  using Positions = std::array<Bytes, kVectors>;
  alignas(64) Positions position;

  // Every lane at the starting placement, so that a lane that never gets a
  // seed still stands for a placement.
  TrackedEntries() {
    std::array<std::uint8_t, kElements> none;
    none.fill(kNoPosition);
    std::memcpy(&position, none.data(), sizeof(position));
    start_all();
  }

  // The element of slot j of lane l.
  static constexpr std::size_t element(std::size_t j, std::size_t lane) {
    return (j / kPerWord) * kPerWord * kLanes + kPerWord * lane + j % kPerWord;
  }
  // The slot of element e.
  static constexpr std::size_t entry(std::size_t e) {
    return e / (kPerWord * kLanes) * kPerWord + e % kPerWord;
  }
  // The lane of element e.
  static constexpr std::size_t lane(std::size_t e) { return e / kPerWord % kLanes; }

  void set(std::size_t e, std::uint8_t at) { reinterpret_cast<std::uint8_t*>(&position)[e] = at; }
  std::uint8_t at(std::size_t e) const {
    return reinterpret_cast<const std::uint8_t*>(&position)[e];
  }

  // Every lane at the starting placement: each code's slots at the
  // locations of that code, in location order.
  void start_all() {
    std::array<std::uint8_t, kCodeTable> next = first_slot_of_code;
    for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
      const ItemCode code = starting_items[loc];
      if (code != ITEM_MISSILE) {
        const std::size_t j = next[code]++;
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
          set(element(j, lane), static_cast<std::uint8_t>(loc));
        }
      }
    }
  }

  // Step i of a pass in every lane: the entries at i and at the lane's
  // location (`locations`, each below NUM_LOCATIONS) change places, which
  // for a tracked entry is a change of position.
  static void exchange_step(Positions& at, std::size_t i, const Vector& locations) {
    const auto drawn = reinterpret_cast<Bytes>(locations * 0x01010101U);
    const Bytes own = Bytes{} + static_cast<std::uint8_t>(i);
    // A slot at one of the two takes the other: the exclusive or of both
    // with itself. When both are the same, nothing changes.
    const Bytes both = drawn ^ own;
    for (Bytes& slots : at) {
      const auto moves =
          reinterpret_cast<Bytes>(slots == own) | reinterpret_cast<Bytes>(slots == drawn);
      slots ^= both & moves;
    }
  }
};
#endif

// The runs of a form's lanes, L being the form's struct of lanes.
template <class L>
class LaneRuns {
 public:
  LaneRuns(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades, PlacementSink& sink)
      : tracking_(more_upgrades == MoreUpgrades::off),
        next_seed_(first),
        last_seed_(last),
        more_upgrades_(more_upgrades),
        sink_(sink) {}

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
  static constexpr std::size_t kLanes = L::lanes;
  static_assert(kLanes <= 32 && std::has_single_bit(kLanes));
  using Vector = typename L::Vector;
  static constexpr std::size_t kHistory = GLIBC_DEGREE;
  static constexpr std::size_t kPass = NUM_LOCATIONS;
  static constexpr std::size_t kChoice = std::size_t{NUM_LOCATIONS} * NUM_KEY_ITEMS;
  // An attempt draws as much as the five passes before the first one.
  static constexpr std::size_t kStep = kPass + kChoice;
  static_assert(kStep == SHUFFLE_PASSES * kPass && kStep > kHistory);
  // Placed seeds go to the sink this many at a time: few, so that they stay
  // in the first-level cache with the words.
  static constexpr std::size_t kOutput = 32;

  static constexpr auto kKeepWords = [](std::size_t, const Vector&) {};

  // The tracked positions, where the form tracks them.
  using Tracked = TrackedEntries<L::tracks_positions, Vector>;

  // For each lane, its own number.
  static Vector lane_numbers() {
    Vector numbers{};
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      numbers[lane] = static_cast<std::uint32_t>(lane);
    }
    return numbers;
  }

  // For each lane, the place in the rows (location * kLanes + lane) of the
  // location that the lane's word gives as a draw below NUM_LOCATIONS, as
  // below_locations makes it.
  static Vector row_places(const Vector& words, const Vector& numbers) {
    return locations(words) * static_cast<std::uint32_t>(kLanes) + numbers;
  }

  // For each lane, the location that its word gives as a draw below
  // NUM_LOCATIONS, as below_locations makes it.
  static Vector locations(const Vector& words) {
    const Vector draws = words >> 1;
    return draws - L::quotient(draws) * static_cast<std::uint32_t>(NUM_LOCATIONS);
  }

  // The early rejection of every lane's placement, `rows` holding the
  // placements location by location: sets `fields` to each lane's
  // any_copy_fields, in kFieldWords words, and returns the lanes (bit lane)
  // whose fields let every key item be collected.
  static std::uint32_t may_pass(const ItemCode* rows, std::array<Vector, kFieldWords>& fields) {
    // The key items of each group of locations: the bit of each key item
    // that stands at one of the group's locations.
    typename L::KeyBits found[location_groups.count] = {};
    [&]<std::size_t... loc>(std::index_sequence<loc...>) {
      ((found[location_groups.group[loc]] =
            found[location_groups.group[loc]] | L::key_bits(rows + kLanes * loc)),
       ...);
    }
    (std::make_index_sequence<NUM_LOCATIONS>{});
    // Each group's answers go to the fields of the key items found there.
    fields = {};
    for (std::size_t g = 0; g < location_groups.count; ++g) {
      const Vector keys = L::widen(found[g]);
      for (std::size_t w = 0; w < kFieldWords; ++w) {
        fields[w] =
            fields[w] | (L::lookup(fields_of_keys, keys >> (w * kFieldsPerWord)) & word_answers[g]);
      }
    }
    Vector collected;
    collect_in<kFieldWordBits>(fields, collected);
    return L::lanes_equal(collected, ALL_KEYS);
  }

  // The words of kLanes runs: at[n][lane], the first kHistory the last ones
  // made, then up to kPass new ones.
  struct Words {
    alignas(64) Vector at[kHistory + kPass];

    // Makes `count` new words after the history.
    template <std::size_t count>
    void make() {
      static_assert(count <= kPass);
      std::array<Vector, GLIBC_SEPARATION> chains;
      for (std::size_t j = 0; j < GLIBC_SEPARATION; ++j) {
        chains[j] = at[kHistory - GLIBC_SEPARATION + j];
      }
      glibc_chain_words<count>(at + kHistory, at, chains, kKeepWords);
    }

    // Makes the last kHistory of the `count` new words the history.
    template <std::size_t count>
    void keep_last() {
      for (std::size_t n = 0; n < kHistory; ++n) {
        at[n] = at[n + count];
      }
    }

    // The lanes' words side by side, as the elements of an array: word n of
    // lane l is element n * kLanes + l.
    const std::uint32_t* elements() const { return reinterpret_cast<const std::uint32_t*>(at); }
  };

  // The words of kLanes runs, attempt by attempt: each attempt's kStep
  // words go into the other of two blocks, made from the last kHistory words
  // of the block before, so that no word is ever moved.
  struct Blocks {
    alignas(64) Vector at[2][kStep];
    std::size_t current = 0;

    // History word n (0 to kHistory - 1, oldest first) of the words to come.
    Vector& history(std::size_t n) { return at[current][kStep - kHistory + n]; }

    // The words of the attempt last made, side by side as the elements of
    // an array: word t of lane l is element t * kLanes + l.
    const Vector* words() const { return at[current]; }
    const std::uint32_t* elements() const {
      return reinterpret_cast<const std::uint32_t*>(at[current]);
    }

    // Makes the next attempt's words: the first kHistory reach back into
    // the old block, the others into the new one.
    void make() {
      const Vector* old = at[current];
      current ^= 1;
      Vector* w = at[current];
      std::array<Vector, GLIBC_SEPARATION> chains;
      for (std::size_t j = 0; j < GLIBC_SEPARATION; ++j) {
        chains[j] = old[kStep - GLIBC_SEPARATION + j];
      }
      glibc_chain_words<kHistory>(w, old + (kStep - kHistory), chains, kKeepWords);
      glibc_chain_words<kStep - kHistory>(w + kHistory, w, chains, kKeepWords);
    }
  };

  // The placements of kLanes runs, location by location: the code of lane
  // l at location loc is at[loc * kLanes + l].
  struct Rows {
    // Padded to a whole number of vectors, so that they can be filled a
    // vector at a time.
    alignas(64) ItemCode at[(std::size_t{NUM_LOCATIONS} * kLanes + sizeof(Vector) - 1) /
                            sizeof(Vector) * sizeof(Vector)];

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

  // Makes, in every lane, the shuffle pass whose words are words[0] onwards.
  void shuffle(Rows& rows, const Vector* words) {
    const Vector numbers = lane_numbers();
    for (std::size_t i = 0; i < kPass; ++i) {
      places_[i] = row_places(words[i], numbers);
    }
    for (std::size_t i = 0; i < kPass; ++i) {
      exchange_step(rows, i);
    }
  }

  // Makes, in every lane, the pass of an attempt on the tracked positions,
  // its words being words[0] onwards: the same exchanges, made on the
  // positions of the entries that are not missiles, all lanes and entries at
  // once.
  void track_pass(Tracked& tracked, const Vector* words) {
    if constexpr (L::tracks_positions) {
      typename Tracked::Positions at = tracked.position;
      for (std::size_t i = 0; i < kPass; ++i) {
        Tracked::exchange_step(at, i, locations(words[i]));
      }
      tracked.position = at;
    }
  }

  // Writes the placements that the tracked positions stand for into the
  // rows: missiles, and each tracked slot's code at its position.
  void rows_from_positions() {
    if constexpr (L::tracks_positions) {
      using Bytes = typename Tracked::Bytes;
      const Bytes missiles = Bytes{} + ITEM_MISSILE;
      for (std::size_t at = 0; at < sizeof(rows_.at); at += sizeof(Bytes)) {
        std::memcpy(rows_.at + at, &missiles, sizeof(Bytes));
      }
      alignas(64) std::array<std::uint8_t, Tracked::kElements> at;
      std::memcpy(at.data(), &tracked_.position, sizeof(at));
      // Written out, so that each store's code and lane are constants.
      [&]<std::size_t... e>(std::index_sequence<e...>) {
        ((Tracked::entry(e) < kNotMissiles
              ? static_cast<void>(rows_.at[std::size_t{at[e]} * kLanes + Tracked::lane(e)] =
                                      code_of_slot[Tracked::entry(e)])
              : static_cast<void>(0)),
         ...);
      }
      (std::make_index_sequence<Tracked::kElements>{});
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
    // The discarded words, a pass's worth at a time.
    constexpr std::size_t kDiscarded = GLIBC_DISCARDED;
    for (std::size_t piece = 0; piece < kDiscarded / kPass; ++piece) {
      prepared_.template make<kPass>();
      prepared_.template keep_last<kPass>();
    }
    if constexpr (kDiscarded % kPass != 0) {
      prepared_.template make<kDiscarded % kPass>();
      prepared_.template keep_last<kDiscarded % kPass>();
    }
    static constexpr CopyPlan kStartingPlan = plan_copy_choice(starting_items);
    if (more_upgrades_ == MoreUpgrades::on) {
      // replace_missiles itself, each lane reading its own draws.
      static_assert(MISSILE_REPLACEMENTS <= kPass);
      prepared_.template make<MISSILE_REPLACEMENTS>();
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        Placement upgraded = starting_items;
        StridedSource draws{prepared_.elements() + kHistory * kLanes + lane, kLanes};
        replace_missiles(upgraded, draws);
        prepared_plan_[lane] = plan_copy_choice(upgraded);
        prepared_rows_.set_column(lane, upgraded);
      }
      prepared_.template keep_last<MISSILE_REPLACEMENTS>();
    } else {
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        prepared_plan_[lane] = kStartingPlan;
        if (!tracking()) {
          prepared_rows_.set_column(lane, starting_items);
        }
      }
      if constexpr (L::tracks_positions) {
        if (tracking()) {
          prepared_tracked_.start_all();
        }
      }
    }
    // A pass at a time, so that the words of the new runs take little room.
    for (int pass = 0; pass < SHUFFLE_PASSES; ++pass) {
      prepared_.template make<kPass>();
      if (tracking()) {
        track_pass(prepared_tracked_, prepared_.at + kHistory);
      } else {
        shuffle(prepared_rows_, prepared_.at + kHistory);
      }
      prepared_.template keep_last<kPass>();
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
    if (tracking()) {
      take_tracked(lane, from);
    } else {
      for (std::size_t loc = 0; loc < NUM_LOCATIONS; ++loc) {
        rows_.at[loc * kLanes + lane] = prepared_rows_.at[loc * kLanes + from];
      }
    }
    plans_[lane] = prepared_plan_[from];
    seeds_[lane] = prepared_seed_[from];
    attempts_[lane] = 0;
    busy_ |= bit;
  }

  // The positions of prepared lane `from` into the lane.
  void take_tracked(std::size_t lane, std::size_t from) {
    if constexpr (L::tracks_positions) {
      for (std::size_t j = 0; j < kNotMissiles; ++j) {
        tracked_.set(Tracked::element(j, lane), prepared_tracked_.at(Tracked::element(j, from)));
      }
    }
  }

  // Whether the passes move tracked positions: a constant false in a form
  // that never tracks them, so that its code has no test of it.
  bool tracking() const { return L::tracks_positions && tracking_; }

  // One placement attempt in every lane; a lane whose attempt is accepted
  // hands its seed on and takes the next one.
  void attempt() {
    blocks_.make();
    if (tracking()) {
      track_pass(tracked_, blocks_.words());
      rows_from_positions();
    } else {
      shuffle(rows_, blocks_.words());
    }
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      ++attempts_[lane];
    }
    // As in randomize_placement: the copy choice's draws are looked at only
    // where some choice could pass.
    alignas(64) std::array<Vector, kFieldWords> field_words;
    std::uint32_t open = may_pass(rows_.at, field_words) & busy_;
    std::uint32_t done = 0;
    while (open != 0) {
      const auto lane = static_cast<std::size_t>(std::countr_zero(open));
      open &= open - 1;
      std::uint64_t fields = 0;
      for (std::size_t w = 0; w < kFieldWords; ++w) {
        fields |= std::uint64_t{field_words[w][lane]} << (w * kFieldWordBits);
      }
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
  alignas(64) Vector places_[kPass];
  std::array<CopyPlan, kLanes> plans_{};
  std::array<std::uint32_t, kLanes> seeds_{};
  std::array<std::int32_t, kLanes> attempts_{};
  // The lanes with a seed (bit lane).
  std::uint32_t busy_ = 0;
  // Without more_upgrades, where the entries that are not missiles are
  // always the same: whether the passes move tracked positions, where the
  // form tracks them.
  bool tracking_;
  Tracked tracked_;

  Words prepared_;
  Rows prepared_rows_;
  Tracked prepared_tracked_;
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

// Places the seeds of the range with the form whose struct of lanes is L,
// and says so. Its state is a few tens of kilobytes: on the heap, so that a
// thread's stack need not hold it.
template <class L>
KernelRun place_with(std::uint32_t first, std::uint32_t last, MoreUpgrades more_upgrades,
                     PlacementSink& sink) {
  const auto runs = std::make_unique<LaneRuns<L>>(first, last, more_upgrades, sink);
  runs->run();
  return {L::name, L::lanes};
}

}  // namespace
}  // namespace zidaza::bulk::detail

#endif  // ZIDAZA_BULK_BULK_LANES_H
