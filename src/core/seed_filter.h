// A seed filter: a list of conditions on a seed's run, all of which must
// hold, read from one text that every front end takes the same way, such as
// "spheres>=4,7@g3,!9@4,0:s2". The conditions:
//   spheres=N, spheres>=N, spheres<=N  the playthrough's number of spheres
//   attempts=N, attempts>=N, attempts<=N  the placement attempts the run made
//   C@L      item code C stands at location L (0 to 36)
//   C@gG     some copy of item code C stands in group G (1 to 4)
//   K:sS     key item K (0, 1, 7 or 9) first becomes available in sphere S
//   code=X   the layout's check code is X (eight hexadecimal digits)
// and any of them after "!": the condition does not hold.
#ifndef ZIDAZA_CORE_SEED_FILTER_H
#define ZIDAZA_CORE_SEED_FILTER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "engine/location_table.h"

namespace zidaza::core {

// What a condition looks at.
enum class ConditionKind { spheres, attempts, item_at, item_in_group, key_sphere, check_code };

// How a number is compared: =, >= or <=.
enum class Comparison { equal, at_least, at_most };

// One condition. Only the fields of its kind are used.
struct Condition {
  ConditionKind kind = ConditionKind::spheres;
  // Written with "!": passes when the rest does not.
  bool negated = false;
  // spheres, attempts: how `number` is compared.
  Comparison comparison = Comparison::equal;
  // spheres, attempts: the number compared with; key_sphere: the sphere;
  // item_at: the location; item_in_group: the group; check_code: the code.
  std::uint32_t number = 0;
  // item_at, item_in_group, key_sphere: the item code.
  engine::ItemCode item = 0;
};

// A filter: its conditions in the order written. Never empty when read.
struct SeedFilter {
  std::vector<Condition> conditions;
};

// Why a text is not a filter: the word that could not be read, where it
// starts in the text (0-based) and how long it is, and what is wrong.
struct FilterError {
  std::size_t at = 0;
  std::size_t length = 0;
  std::string why;
};

// What reading a filter gave: the filter, or else why not.
using FilterReading = core::Result<SeedFilter, FilterError>;

// Reads `text`, conditions separated by commas, blanks around each allowed.
FilterReading read_filter(std::string_view text);

// The message for a text that read_filter refused: "cannot read the filter
// word \"7@x\": ...", then the text on a line of its own, indented by two
// blanks, and under it a line of carets under the word's characters. Control
// characters (a tab among them) and bytes of no UTF-8 character are shown
// escaped, as \t, \r, \n or \x1B, so that the text cannot move the cursor.
std::string filter_error_message(std::string_view text, const FilterError& error);

// The filter in its own words, the same for every text that reads as it:
// its conditions in order, separated by commas, with no blanks, numbers
// without leading zeros and the check code in eight upper-case digits.
std::string filter_text(const SeedFilter& filter);

// A form's fields for a filter, each as the player typed it: a condition is
// written when any of its fields is given.
struct FilterFields {
  // The number of spheres: how it is compared (none: not asked), and the
  // number's text.
  std::optional<Comparison> spheres_comparison;
  std::string_view spheres;
  // An item's code, whether it is not to stand there, and where: a
  // location, or "g" and a group.
  std::string_view item;
  bool item_negated = false;
  std::string_view item_where;
  // A key item's code and the sphere it first becomes available in.
  std::string_view key;
  std::string_view key_sphere;
};

// Returns the filter text that the fields write, the conditions in the
// order spheres, item, key item, then `rest` (conditions that the fields
// cannot show, in the filter's own words; "" for none): "spheres" with "=", ">=" or "<=" (equal
// when the number is given without a comparison) and the number; "!" when
// negated, the item, "@" and where; the key item, ":s" and the sphere. The
// text is read_filter's to judge: a field left empty, or one that is no
// number, makes a word that read_filter refuses and points at.
std::string compose_filter(const FilterFields& fields, std::string_view rest = "");

// The fewest and the most spheres that a seed's playthrough has, with and
// without more upgrades: the census of every seed counts 3, 4 and 5 spheres
// alone in both settings ("seeds by spheres" of
// `zidaza-census --range all --json all.json --svg all.svg`).
inline constexpr std::uint32_t kFewestSpheres = 3;
inline constexpr std::uint32_t kMostSpheres = 5;

// Why no seed of the whole space, in either setting, passes `filter`, or ""
// when some may: its conditions on the number of spheres together leave no
// count from kFewestSpheres to kMostSpheres, as in "spheres=1",
// "spheres<=2" or "spheres>=4,spheres<=3".
std::string impossibility(const SeedFilter& filter);

// The form's fields as a filter gives them, each as its text: the first
// condition on the spheres that is not negated, the first on an item's place
// and the first on a key item's sphere that is not negated; every other
// condition, in the filter's own words, in `rest`.
struct FieldTexts {
  // "=", ">=", "<=", or "" when the spheres are not asked.
  std::string spheres_comparison;
  std::string spheres;
  std::string item;
  // "!" when the item is not to stand there, else "".
  std::string item_not;
  // A location ("26") or a group ("g3").
  std::string item_where;
  std::string key;
  std::string key_sphere;
  // The conditions that the fields cannot show, joined by commas.
  std::string rest;
};

// Returns the fields of `filter`: compose_filter of them, with `rest`, reads
// as the same conditions, the shown ones first.
FieldTexts field_texts(const SeedFilter& filter);

// Whether the run of a seed passes `filter`: the placement it gave and the
// placement attempts it made. Works out only what the conditions look at.
bool filter_passes(const SeedFilter& filter,
                   std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
                   std::int32_t attempts);

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_SEED_FILTER_H
