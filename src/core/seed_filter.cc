/*
 * Reads filter conditions from text, tests them against a placement and writes them out again.
 * read_filter cuts the text at commas and gives each trimmed piece to read_condition, which leaves
 * item conditions to read_item_condition. Both take what they recognise off the front of a view,
 * so the order of the takes matters and leftover characters mean refusal. The ranges checked there
 * are what filter_passes relies on when it uses a condition's number as an index. A refused piece
 * travels as position, length and reason until filter_error_message words it.
 */
#include "core/seed_filter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <tuple>
#include <utility>

#include "core/spoiler_rows.h"
#include "core/utf8.h"
#include "engine/check_code.h"
#include "engine/playthrough.h"

namespace zidaza::core {
namespace {

// The whole message for a word that fits no form, and the end of the one for an empty condition.
// It has to change together with the forms that read_condition and read_item_condition accept.
constexpr std::string_view kKinds =
    "a condition is spheres=N (or >=, <=), attempts=N (or >=, <=), C@L (item C at location L), "
    "C@gG (item C in group G), K:sS (key item K first available in sphere S) or code=X, each "
    "of them may follow !";

// Whether some location can ever hold `code`: a starting code or an upgrade.
constexpr bool code_occurs(std::uint32_t code) {
  // The parameter is generic so that one search serves both tables, even if their types differ.
  const auto in = [code](const auto& codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  };
  return in(engine::starting_items) || in(engine::upgrade_pool);
}

// The codes that occur, for the message: "0, 1, 2, 3, 5, 6, 7, 8, 9".
std::string occurring_codes() {
  std::string codes;
  // The counter is wider than eight bits, so it can pass 0xFF and end the loop.
  for (std::uint32_t code = 0; code <= 0xFF; ++code) {
    if (code_occurs(code)) {
      codes += (codes.empty() ? "" : ", ") + std::to_string(code);
    }
  }
  return codes;
}

// The key items' codes, for the message: "0, 1, 7, 9".
std::string key_item_codes() {
  std::string codes;
  for (const engine::ItemCode code : engine::key_items) {
    codes += (codes.empty() ? "" : ", ") + std::to_string(code);
  }
  return codes;
}

// Guards key_index, which has no answer for a code that is not in the table.
bool is_key_item(std::uint32_t code) {
  return std::find(engine::key_items.begin(), engine::key_items.end(), code) !=
         engine::key_items.end();
}

// A number above every limit, for one too large to keep.
constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 32;

// Reads the decimal digits at the front of `rest`, taking them off; nullopt
// when there are none. A number above 2^32 - 1 reads as kTooLarge, so that
// it is refused as out of range, not as no number.
std::optional<std::uint64_t> take_number(std::string_view& rest) {
  std::size_t digits = 0;
  std::uint64_t value = 0;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
    // Clamping at each digit keeps the product small: at most 2^32 * 10 + 9, far inside 64 bits.
    // Once at kTooLarge the value stays there, since a further digit only raises it before the
    // clamp, while 4294967295 is still kept exactly.
    value = std::min(value * 10 + static_cast<std::uint64_t>(rest[digits] - '0'), kTooLarge);
    ++digits;
  }
  if (digits == 0) {
    return std::nullopt;
  }
  rest.remove_prefix(digits);
  return value;
}

// Takes `prefix` off the front of `rest` when it is there.
bool take(std::string_view& rest, std::string_view prefix) {
  if (!rest.starts_with(prefix)) {
    return false;
  }
  rest.remove_prefix(prefix.size());
  return true;
}

// A lone ">" or "<" matches nothing and leaves `rest` as it was.
std::optional<Comparison> take_comparison(std::string_view& rest) {
  if (take(rest, ">=")) {
    return Comparison::at_least;
  }
  if (take(rest, "<=")) {
    return Comparison::at_most;
  }
  if (take(rest, "=")) {
    return Comparison::equal;
  }
  return std::nullopt;
}

// Gives -1 for a character that is no hexadecimal digit; read_condition checks for that before it
// shifts digits together.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// Reads the rest of a condition on an item, `rest` (C@L, C@gG or K:sS), into
// `condition`, which holds its "!" already; or why not.
core::Result<Condition> read_item_condition(std::string_view rest, Condition condition) {
  // Keeps the start of the text, because take_number shortens `rest` and the message below may
  // need the digits as typed.
  const std::string_view digits = rest;
  const std::optional<std::uint64_t> item = take_number(rest);
  // The "@" or ":" is only looked at, not taken, so that the difference in length between `digits`
  // and `rest` is exactly the number's digits.
  if (!item || (!rest.starts_with("@") && !rest.starts_with(":"))) {
    return core::failure(std::string(kKinds));
  }
  // The range test has to come first: 4294967296 cast to 32 bits would be 0 and could pass for
  // another code.
  if (*item > 0xFF || !code_occurs(static_cast<std::uint32_t>(*item))) {
    // As written, for a number too large to keep.
    std::string_view code = digits.substr(0, digits.size() - rest.size());
    // Drops leading zeros but leaves one character: "0300" becomes "300", and in "00" the search
    // finds nothing, so the minimum removes one zero and "0" remains.
    code.remove_prefix(std::min(code.find_first_not_of('0'), code.size() - 1));
    return core::failure("no location ever holds item code " + std::string(code) +
                         "; the codes are " + occurring_codes());
  }
  condition.item = static_cast<engine::ItemCode>(*item);
  if (take(rest, ":")) {
    condition.kind = ConditionKind::key_sphere;
    // Taken in statements of their own, because the "s" must be off the front before the number
    // can be read.
    const bool sphere_word = take(rest, "s");
    const std::optional<std::uint64_t> sphere = take_number(rest);
    // The limit itself is refused because spheres count from 0, whereas spheres=N below accepts
    // MAX_SPHERES, being a count.
    if (!sphere_word || !sphere || !rest.empty() || *sphere >= engine::MAX_SPHERES) {
      return core::failure("a key item's sphere is written :s and a number from 0 to " +
                           std::to_string(engine::MAX_SPHERES - 1));
    }
    // Checked after the sphere, so a word with both mistakes is told about the sphere first.
    if (!is_key_item(static_cast<std::uint32_t>(*item))) {
      return core::failure("item code " + std::to_string(*item) +
                           " is no key item; the key items are " + key_item_codes());
    }
    condition.number = static_cast<std::uint32_t>(*sphere);
    return condition;
  }
  // The result needs no check: the test above let only "@" or ":" through, and ":" has returned by
  // now.
  take(rest, "@");
  if (take(rest, "g")) {
    condition.kind = ConditionKind::item_in_group;
    const std::optional<std::uint64_t> group = take_number(rest);
    // Groups count from 1, unlike locations and spheres, so g0 is refused and NUM_GROUPS itself is
    // accepted.
    if (!group || !rest.empty() || *group < 1 || *group > NUM_GROUPS) {
      return core::failure("a group is written g and a number from 1 to " +
                           std::to_string(NUM_GROUPS));
    }
    condition.number = static_cast<std::uint32_t>(*group);
    return condition;
  }
  condition.kind = ConditionKind::item_at;
  const std::optional<std::uint64_t> location = take_number(rest);
  // filter_passes indexes the placement with this number, so the bound must stay below
  // NUM_LOCATIONS.
  if (!location || !rest.empty() || *location >= engine::NUM_LOCATIONS) {
    return core::failure("a location is a number from 0 to " +
                         std::to_string(engine::NUM_LOCATIONS - 1) + ", or a group g1 to g" +
                         std::to_string(NUM_GROUPS));
  }
  condition.number = static_cast<std::uint32_t>(*location);
  return condition;
}

// Reads one condition, already without the blanks around it, or why not.
core::Result<Condition> read_condition(std::string_view word) {
  std::string_view rest = word;
  Condition condition;
  // Takes a single "!"; a second one fits none of the forms and ends in the refusal that lists
  // them.
  condition.negated = take(rest, "!");
  // Each row is a name, its kind and the highest number accepted, that number included. For
  // attempts it is the largest std::int32_t, the type in which filter_passes receives them.
  for (const auto& [name, kind, most] :
       {std::tuple{std::string_view("spheres"), ConditionKind::spheres,
                   std::uint32_t{engine::MAX_SPHERES}},
        std::tuple{std::string_view("attempts"), ConditionKind::attempts,
                   std::uint32_t{0x7FFFFFFF}}}) {
    if (!take(rest, name)) {
      continue;
    }
    condition.kind = kind;
    const std::optional<Comparison> comparison = take_comparison(rest);
    const std::optional<std::uint64_t> number = take_number(rest);
    // Once the name has matched, the word is judged as this form alone: "spheres>3" is refused
    // here and not tried as an item condition.
    if (!comparison || !number || !rest.empty()) {
      return core::failure(std::string(name) + " is followed by =, >= or <= and a whole number");
    }
    if (*number > most) {
      return core::failure(std::string(name) + " can be at most " + std::to_string(most));
    }
    condition.comparison = *comparison;
    condition.number = static_cast<std::uint32_t>(*number);
    return condition;
  }
  if (take(rest, "code")) {
    condition.kind = ConditionKind::check_code;
    // The length is tested before the digits are shifted in: eight times four bits fill the 32
    // bits of a check code, so "code=0000001F" gives 31 and no digit is pushed out.
    if (!take(rest, "=") || rest.size() != 8 ||
        !std::all_of(rest.begin(), rest.end(), [](char c) { return hex_digit(c) >= 0; })) {
      return core::failure(
          "code is followed by = and the eight hexadecimal digits of a check code");
    }
    for (const char c : rest) {
      condition.number = condition.number << 4 | static_cast<std::uint32_t>(hex_digit(c));
    }
    return condition;
  }
  return read_item_condition(rest, condition);
}

// The index k of key_items[k] == code, a key item.
std::size_t key_index(engine::ItemCode code) {
  // A code that is no key item would give the table's size, one past the last index, so callers
  // must pass one that is_key_item accepts.
  return static_cast<std::size_t>(
      std::find(engine::key_items.begin(), engine::key_items.end(), code) -
      engine::key_items.begin());
}

// Only these two are trimmed around a condition; a newline stays part of the word and gets it
// refused.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Equality leaves the switch for the last return, so that every path returns a value.
bool compare(std::uint32_t value, Comparison comparison, std::uint32_t number) {
  switch (comparison) {
    case Comparison::at_least:
      return value >= number;
    case Comparison::at_most:
      return value <= number;
    case Comparison::equal:
      break;
  }
  return value == number;
}

// The reverse of take_comparison, so that what filter_text writes can be read again.
const char* comparison_text(Comparison comparison) {
  switch (comparison) {
    case Comparison::at_least:
      return ">=";
    case Comparison::at_most:
      return "<=";
    case Comparison::equal:
      break;
  }
  return "=";
}

// One character of a filter's text as a message shows it: the bytes it
// takes in the text, what is shown and the columns that takes.
struct ShownCharacter {
  std::size_t bytes = 1;
  std::string text;
  std::size_t columns = 1;
};

// The character at `at` of `text`: a UTF-8 character whole, in one column
// (the filter's words are ASCII; others stand in a message only as typed);
// a control character (a tab, a carriage return, an escape, those of
// Latin-1 too), or a byte that starts no UTF-8 character, escaped, so that
// it cannot move the terminal's cursor and the carets stay under the word.
ShownCharacter shown_character(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  const auto escaped = [](unsigned char c) {
    ShownCharacter shown;
    // An empty text means that the byte has no short escape and is written in hexadecimal: 0x1B
    // becomes \x1B, four characters and so four columns.
    shown.text = c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : "";
    if (shown.text.empty()) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown.text = hex;
    }
    shown.columns = shown.text.size();
    return shown;
  };
  if (byte < 0x20 || byte == 0x7F) {
    return escaped(byte);
  }
  if (byte < 0x80) {
    return {1, std::string(1, static_cast<char>(byte)), 1};
  }
  // U+0080 to U+009F are control characters too (C2 80..9F): escaped byte
  // by byte, as a byte of no character is.
  const std::optional<Utf8Character> character = read_utf8(text.substr(at));
  // ASCII has returned above, so a code up to 0x9F is one of those control characters. Only its
  // first byte is used up here; the next call meets the second one, and U+0085 shows as \xC2\x85.
  if (!character || character->code <= 0x9F) {
    return escaped(byte);
  }
  return {character->length, std::string(text.substr(at, character->length)), 1};
}

}  // namespace

// Stops at the first condition that cannot be read, so one error is reported at a time. The loop
// body runs at least once, which makes an empty text an error, as is a comma at the end:
// "spheres=3," leaves an empty piece after it.
FilterReading read_filter(std::string_view text) {
  SeedFilter filter;
  std::size_t start = 0;
  for (;;) {
    // The last condition has no comma after it; the minimum turns "not found" into the text's
    // length, which also ends the loop below.
    const std::size_t comma = std::min(text.find(',', start), text.size());
    std::size_t first = start;
    std::size_t end = comma;
    while (first < end && is_blank(text[first])) {
      ++first;
    }
    while (end > first && is_blank(text[end - 1])) {
      --end;
    }
    const core::Result<Condition> condition =
        first == end ? core::failure("an empty condition; " + std::string(kKinds))
                     : read_condition(text.substr(first, end - first));
    if (!condition) {
      // The position counts bytes in the whole text and is that of the trimmed word, so the carets
      // do not run under the blanks around it.
      return core::failure(FilterError{first, end - first, condition.error()});
    }
    filter.conditions.push_back(*condition);
    if (comma == text.size()) {
      break;
    }
    start = comma + 1;
  }
  return filter;
}

// Shows the word, the reason, the whole filter and a line of carets. For "spheres=3,foo" with
// position 10 and length 3, ten blanks and then three carets follow the indent. Position and
// length are cut to the text, so an error that does not match it cannot read past its end.
std::string filter_error_message(std::string_view text, const FilterError& error) {
  const std::size_t at = std::min(error.at, text.size());
  const std::size_t end = std::min(at + error.length, text.size());
  std::string message = "cannot read the filter word \"";
  for (std::size_t i = at; i < end;) {
    message += shown_character(text, i).text;
    // Steps by the bytes of the character shown, so that a multi-byte character is never split.
    i += shown_character(text, i).bytes;
  }
  message += "\": " + error.why + "\n  ";
  // The same two blanks that indent the filter's text above; the carets line up only while both
  // are equal.
  std::string marks = "  ";
  std::size_t carets = 0;
  for (std::size_t i = 0; i < text.size();) {
    const ShownCharacter shown = shown_character(text, i);
    message += shown.text;
    if (i < at) {
      // Columns, not bytes: an escaped tab is one byte but takes two columns, and a two-byte
      // letter takes one.
      marks.append(shown.columns, ' ');
    } else if (i < end) {
      carets += shown.columns;
    }
    i += shown.bytes;
  }
  // An empty condition has length 0 and still gets one caret, at the place where a condition was
  // expected.
  marks.append(std::max<std::size_t>(carets, 1), '^');
  return message + "\n" + marks;
}

// Writes the conditions in their order without blanks or leading zeros, so " 07@g03" comes back as
// "7@g3". A filter without conditions gives an empty text, which read_filter would refuse.
std::string filter_text(const SeedFilter& filter) {
  std::string text;
  for (const Condition& condition : filter.conditions) {
    text += text.empty() ? "" : ",";
    text += condition.negated ? "!" : "";
    const std::string number = std::to_string(condition.number);
    const std::string item = std::to_string(condition.item);
    switch (condition.kind) {
      case ConditionKind::spheres:
        text += std::string("spheres") + comparison_text(condition.comparison) + number;
        break;
      case ConditionKind::attempts:
        text += std::string("attempts") + comparison_text(condition.comparison) + number;
        break;
      case ConditionKind::item_at:
        text += item + "@" + number;
        break;
      case ConditionKind::item_in_group:
        text += item + "@g" + number;
        break;
      case ConditionKind::key_sphere:
        text += item + ":s" + number;
        break;
      case ConditionKind::check_code:
        text += "code=" + check_code_text(condition.number);
        break;
    }
  }
  return text;
}

// Every condition must hold, and the first that fails ends the test, so the work for later ones is
// saved. A filter without conditions passes. Numbers and items must be in the ranges that
// read_filter enforces, as they are used as indexes unchecked.
bool filter_passes(const SeedFilter& filter,
                   std::span<const engine::ItemCode, engine::NUM_LOCATIONS> placement,
                   std::int32_t attempts) {
  // The spheres and the key items' spheres are worked out once, and only
  // when a condition looks at them: most filters need neither.
  std::optional<engine::KeySpheres> spheres;
  std::optional<std::int32_t> num_spheres;
  for (const Condition& condition : filter.conditions) {
    bool holds = false;
    switch (condition.kind) {
      case ConditionKind::spheres:
        if (!num_spheres) {
          // Reuses the count that key_spheres brought along when a key item condition came
          // earlier.
          num_spheres = spheres ? spheres->num_spheres : engine::count_spheres(placement);
        }
        holds = compare(static_cast<std::uint32_t>(*num_spheres), condition.comparison,
                        condition.number);
        break;
      case ConditionKind::attempts:
        // A negative count is raised to 0 first; cast directly, -1 would become 4294967295 and
        // pass every attempts>=N.
        holds = compare(static_cast<std::uint32_t>(std::max(attempts, 0)), condition.comparison,
                        condition.number);
        break;
      case ConditionKind::item_at:
        holds = placement[condition.number] == condition.item;
        break;
      case ConditionKind::item_in_group:
        // Stops at the first match, as one copy of the item in the group is enough.
        for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS && !holds; ++loc) {
          holds = placement[loc] == condition.item &&
                  location_group(static_cast<int>(loc)) == static_cast<int>(condition.number);
        }
        break;
      case ConditionKind::key_sphere:
        if (!spheres) {
          spheres = engine::key_spheres(placement);
        }
        holds =
            spheres->first[key_index(condition.item)] == static_cast<std::int8_t>(condition.number);
        break;
      case ConditionKind::check_code:
        holds = engine::check_code(placement) == condition.number;
        break;
    }
    // Without "!" a condition fails when it does not hold, with "!" when it does; in both cases
    // the two flags are equal.
    if (holds == condition.negated) {
      return false;
    }
  }
  return true;
}

// Joins the fields into filter text without checking them. A half-filled pair is still written,
// such as "7@" without a location, so that read_filter refuses it with a reason instead of the
// entry silently vanishing.
std::string compose_filter(const FilterFields& fields, std::string_view rest) {
  std::vector<std::string> conditions;
  if (fields.spheres_comparison || !fields.spheres.empty()) {
    // A number without a comparison means "=", and a comparison without a number leaves
    // "spheres>=" for read_filter to refuse.
    const Comparison comparison = fields.spheres_comparison.value_or(Comparison::equal);
    // Appended piece by piece: GCC 12 sees an overlap that cannot be in a
    // chain of + on strings (-Wrestrict, optimized builds).
    std::string condition = "spheres";
    condition += comparison == Comparison::at_least  ? ">="
                 : comparison == Comparison::at_most ? "<="
                                                     : "=";
    condition += fields.spheres;
    conditions.push_back(std::move(condition));
  }
  if (!fields.item.empty() || !fields.item_where.empty()) {
    std::string condition = fields.item_negated ? "!" : "";
    condition += fields.item;
    condition += '@';
    condition += fields.item_where;
    conditions.push_back(std::move(condition));
  }
  if (!fields.key.empty() || !fields.key_sphere.empty()) {
    std::string condition(fields.key);
    condition += ":s";
    condition += fields.key_sphere;
    conditions.push_back(std::move(condition));
  }
  if (!rest.empty()) {
    // Added as it stands; it may hold several conditions with commas of their own.
    conditions.emplace_back(rest);
  }
  std::string text;
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    text += i == 0 ? "" : ",";
    text += conditions[i];
  }
  return text;
}

// Starts from every possible sphere count and strikes out those that each spheres condition rules
// out: spheres>=5 with spheres<=4 leaves none. Other kinds are not looked at, so an empty result
// means only that the sphere counts do not contradict, not that some seed passes.
std::string impossibility(const SeedFilter& filter) {
  std::vector<std::uint32_t> counts;
  for (std::uint32_t count = kFewestSpheres; count <= kMostSpheres; ++count) {
    counts.push_back(count);
  }
  SeedFilter on_spheres;
  for (const Condition& condition : filter.conditions) {
    if (condition.kind != ConditionKind::spheres) {
      continue;
    }
    on_spheres.conditions.push_back(condition);
    std::erase_if(counts, [&condition](std::uint32_t count) {
      // The same test by which filter_passes rejects a seed; the two have to agree, or a filter
      // that can pass would be called impossible.
      return compare(count, condition.comparison, condition.number) == condition.negated;
    });
  }
  if (!counts.empty()) {
    return "";
  }
  return "no seed passes " + filter_text(on_spheres) + ": every seed has " +
         std::to_string(kFewestSpheres) + " to " + std::to_string(kMostSpheres) +
         " spheres, with or without more upgrades";
}

// The way back from compose_filter: the first condition that fits a group of fields fills it, and
// the others become text in `rest`. "spheres>=3,spheres<=5" fills the spheres fields with >= and 3
// and leaves "spheres<=5". Conditions may change places, which does not matter to filter_passes,
// as all of them must hold.
FieldTexts field_texts(const SeedFilter& filter) {
  FieldTexts fields;
  SeedFilter rest;
  bool spheres = false;
  bool item = false;
  bool key = false;
  for (const Condition& condition : filter.conditions) {
    const std::string number = std::to_string(condition.number);
    // There is no field for "!" on spheres or on a key item's sphere, so negated ones go to the
    // rest; an item condition has item_not for it.
    if (condition.kind == ConditionKind::spheres && !condition.negated && !spheres) {
      spheres = true;
      fields.spheres_comparison = comparison_text(condition.comparison);
      fields.spheres = number;
    } else if ((condition.kind == ConditionKind::item_at ||
                condition.kind == ConditionKind::item_in_group) &&
               !item) {
      item = true;
      fields.item = std::to_string(condition.item);
      // Made of characters rather than assigned from literals: g++ 12 for
      // Windows misreads either copy as an overlapping one and warns.
      if (condition.negated) {
        fields.item_not.push_back('!');
      }
      if (condition.kind == ConditionKind::item_in_group) {
        fields.item_where.push_back('g');
      }
      fields.item_where += number;
    } else if (condition.kind == ConditionKind::key_sphere && !condition.negated && !key) {
      key = true;
      fields.key = std::to_string(condition.item);
      fields.key_sphere = number;
    } else {
      rest.conditions.push_back(condition);
    }
  }
  fields.rest = filter_text(rest);
  return fields;
}

}  // namespace zidaza::core
