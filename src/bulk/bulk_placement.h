// Placements of many seeds at once, each exactly the one randomize_placement
// gives for that seed: runs of several seeds are made side by side, one per
// lane of a vector unit. The engine comes in several forms, one per vector
// unit; the build's forms stand in a list, widest first, and the processor
// runs the first it can, unless ZIDAZA_BULK_FORM names another.
#ifndef ZIDAZA_BULK_BULK_PLACEMENT_H
#define ZIDAZA_BULK_BULK_PLACEMENT_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/location_table.h"
#include "engine/placement.h"

namespace zidaza::bulk {

// One seed's run: its placement and the placement attempts it took, the
// accepted one included.
struct PlacedSeed {
  std::uint32_t seed = 0;
  std::int32_t attempts = 0;
  engine::Placement placement{};
};

// Receives the placed seeds of a range, a few at a time.
class PlacementSink {
 public:
  // Takes the seeds just placed. They come in no particular order; every
  // seed of the range comes exactly once.
  virtual void take(std::span<const PlacedSeed> placed) = 0;

 protected:
  ~PlacementSink() = default;
};

// The forms of the bulk engine: `portable` is plain C++ and built
// everywhere; `sse2`, `avx2` and `avx512` exist only on x86-64 builds with
// GCC or clang.
enum class VectorUnit { portable, sse2, avx2, avx512 };

// What a kernel says of itself when it has placed a range: its name and how
// many seeds it placed side by side.
struct KernelRun {
  std::string_view name;
  std::size_t lanes = 0;
};

// Places every seed from `first` to `last` (both included, first <= last;
// seed 0 acts as 1, as srand's does), handing each to `sink`.
using Kernel = KernelRun (*)(std::uint32_t first, std::uint32_t last,
                             engine::MoreUpgrades more_upgrades, PlacementSink& sink);

// One form of the bulk engine, as its own source file describes it.
struct Form {
  VectorUnit unit;
  // The name that ZIDAZA_BULK_FORM gives it.
  std::string_view name;
  // The seeds that it places side by side.
  std::size_t lanes;
  // Whether this processor can run it.
  bool (*usable)();
  Kernel kernel;
};

// Returns every form that this build has, widest first; the last is always
// the portable one.
std::span<const Form* const> built_forms();

// Returns the forms that this build has and this processor can run, widest
// first; the last is always the portable one.
std::span<const Form* const> usable_forms();

// The form that a run is to use, or why there is none.
struct FormChoice {
  const Form* form = nullptr;
  // Empty when `form` is set.
  std::string error;
};

// Chooses among `usable` (widest first, as usable_forms gives them): the one
// that `forced` names, or the first when `forced` is empty. A name that no
// form of this build has, or one of a form not in `usable`, is refused with
// a message naming the variable and the forms there are.
FormChoice choose_form(std::string_view forced, std::span<const Form* const> usable);

// choose_form with the value of the environment variable ZIDAZA_BULK_FORM
// (unset counts as empty) and this processor's usable forms.
FormChoice chosen_form();

// Returns the form of `unit`; for a unit that this build lacks, the portable
// form.
const Form& form_of(VectorUnit unit);

// Returns the widest usable unit.
VectorUnit widest_vector_unit();

// Places every seed from `first` to `last` (both included, first <= last;
// seed 0 acts as 1, as srand's does), handing each to `sink`, with `unit`
// (which must be usable). Memory does not grow with the range. Returns what
// the kernel that ran says of itself.
KernelRun place_seeds(std::uint32_t first, std::uint32_t last, engine::MoreUpgrades more_upgrades,
                      PlacementSink& sink, VectorUnit unit);

// The same with the widest usable unit.
KernelRun place_seeds(std::uint32_t first, std::uint32_t last, engine::MoreUpgrades more_upgrades,
                      PlacementSink& sink);

}  // namespace zidaza::bulk

#endif  // ZIDAZA_BULK_BULK_PLACEMENT_H
