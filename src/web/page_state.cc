#include "web/page_state.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/json_writer.h"
#include "core/seed.h"
#include "core/utf8.h"
#include "engine/location_table.h"
#include "web/page_json.h"

namespace zidaza::web {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Whether `text` is well-formed UTF-8 from end to end, as decodeURIComponent
// asks of the bytes it decodes: no overlong form, no surrogate, nothing past
// U+10FFFF, no cut sequence.
bool is_utf8(std::string_view text) {
  while (!text.empty()) {
    const std::optional<core::Utf8Character> character = core::read_utf8(text);
    if (!character) {
      return false;
    }
    text.remove_prefix(character->length);
  }
  return true;
}

// A value as the browser's decodeURIComponent reads it after "+" became a
// blank; a value with a broken escape, or that decodes to no UTF-8 text, is
// kept as it stands.
std::string decoded(std::string_view raw) {
  std::string plain(raw);
  std::replace(plain.begin(), plain.end(), '+', ' ');
  std::string out;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (plain[i] != '%') {
      out.push_back(plain[i]);
      continue;
    }
    const int high = i + 2 < plain.size() ? hex_digit(plain[i + 1]) : -1;
    const int low = i + 2 < plain.size() ? hex_digit(plain[i + 2]) : -1;
    if (high < 0 || low < 0) {
      return plain;
    }
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return is_utf8(out) ? out : plain;
}

// The entries of a value joined by ".".
std::vector<std::string_view> entries(std::string_view value) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= value.size()) {
    const std::size_t dot = std::min(value.find('.', start), value.size());
    out.push_back(value.substr(start, dot - start));
    start = dot + 1;
  }
  return out;
}

// The number that `entry` writes in decimal digits alone, when it is below
// `limit`; none for anything else, however many digits it has.
std::optional<int> number_below(std::string_view entry, int limit) {
  if (entry.empty()) {
    return std::nullopt;
  }
  long long value = 0;
  for (const char c : entry) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
    if (value >= limit) {
      return std::nullopt;
    }
  }
  return static_cast<int>(value);
}

bool is_key_item(int code) {
  return std::find(engine::key_items.begin(), engine::key_items.end(), code) !=
         engine::key_items.end();
}

std::vector<int> held_of(std::string_view value) {
  std::vector<int> held;
  for (const std::string_view entry : entries(value)) {
    const std::optional<int> code = number_below(entry, 256);
    if (code && is_key_item(*code)) {
      held.push_back(*code);
    }
  }
  std::vector<int> ordered;
  for (const engine::ItemCode code : engine::key_items) {
    if (std::find(held.begin(), held.end(), code) != held.end()) {
      ordered.push_back(code);
    }
  }
  return ordered;
}

std::vector<int> checked_of(std::string_view value) {
  std::vector<int> checked;
  for (const std::string_view entry : entries(value)) {
    if (const std::optional<int> index = number_below(entry, engine::NUM_LOCATIONS)) {
      checked.push_back(*index);
    }
  }
  std::sort(checked.begin(), checked.end());
  checked.erase(std::unique(checked.begin(), checked.end()), checked.end());
  return checked;
}

std::vector<std::string> hints_of(std::string_view value) {
  std::vector<std::string> hints;
  int next_taken = 0;
  for (const std::string_view entry : entries(value)) {
    if (entry.empty()) {
      continue;
    }
    // A run has one next key item to tell for each key item: "n" and the
    // code it named ("n7"), or "n" alone as an earlier page kept it.
    const bool next = entry.front() == kNextHintId.front();
    if (!next && entry.front() != 'k') {
      continue;
    }
    if (next && entry.size() == 1) {
      if (next_taken < engine::NUM_KEY_ITEMS) {
        ++next_taken;
        hints.emplace_back(entry);
      }
      continue;
    }
    const std::optional<int> code = number_below(entry.substr(1), 256);
    if (!code || !is_key_item(*code)) {
      continue;
    }
    const std::string id =
        (next ? std::string(kNextHintId) : std::string("k")) + std::to_string(*code);
    if (std::find(hints.begin(), hints.end(), id) != hints.end() ||
        (next && next_taken >= engine::NUM_KEY_ITEMS)) {
      continue;
    }
    next_taken += next ? 1 : 0;
    hints.push_back(id);
  }
  return hints;
}

// Whether a value counts as true for JavaScript's Boolean.
bool truthy(const JsonValue* value) {
  if (value == nullptr) {
    return false;
  }
  switch (value->kind) {
    case JsonValue::Kind::null:
      return false;
    case JsonValue::Kind::boolean:
      return value->boolean;
    case JsonValue::Kind::number:
      return value->number != 0 && value->number == value->number;
    case JsonValue::Kind::string:
      return !value->text.empty();
    case JsonValue::Kind::array:
    case JsonValue::Kind::object:
      return true;
  }
  return false;
}

// The entries of an earlier page's list, as a fragment's entries, joined by
// ".": a number as JavaScript writes a whole number, a text as it is. An
// entry that could end its part or another entry early is left out; the
// fragment's reading then drops what names nothing.
std::string entries_of(const JsonValue* list) {
  std::string out;
  if (list == nullptr || list->kind != JsonValue::Kind::array) {
    return out;
  }
  bool first = true;
  for (const JsonValue& item : list->items) {
    std::string entry;
    if (item.kind == JsonValue::Kind::number && item.number >= 0 && item.number < 1e9 &&
        item.number == static_cast<double>(static_cast<long long>(item.number))) {
      entry = std::to_string(static_cast<long long>(item.number));
    } else if (item.kind == JsonValue::Kind::string &&
               std::all_of(item.text.begin(), item.text.end(), [](char c) {
                 return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
               })) {
      entry = item.text;
    } else {
      continue;
    }
    out += first ? "" : ".";
    out += entry;
    first = false;
  }
  return out;
}

// The fragment that means what an earlier page's stored JSON object meant.
std::string fragment_of_earlier(const JsonValue& stored) {
  const bool is_board = stored.member("held") != nullptr || stored.member("checked") != nullptr ||
                        stored.member("hints") != nullptr || stored.member("run") != nullptr;
  if (!is_board) {
    return options_fragment(
        truthy(stored.member("moreUpgrades")) ? engine::MoreUpgrades::on
                                              : engine::MoreUpgrades::off,
        truthy(stored.member("saveSeed")) ? core::SaveSeed::on : core::SaveSeed::off);
  }
  // The run was the seed's text, with "u" after it for more upgrades.
  std::string run_fragment;
  const JsonValue* run = stored.member("run");
  if (run != nullptr && run->kind == JsonValue::Kind::string) {
    std::string_view seed_text = run->text;
    const bool upgrades = !seed_text.empty() && seed_text.back() == 'u';
    if (upgrades) {
      seed_text.remove_suffix(1);
    }
    const std::uint32_t seed = seed_text.empty() ? 0 : core::parse_seed(seed_text);
    if (seed != 0) {
      run_fragment =
          share_fragment(seed, upgrades ? engine::MoreUpgrades::on : engine::MoreUpgrades::off,
                         core::SaveSeed::off);
    }
  }
  std::string text = run_fragment;
  for (const char* name : {"held", "checked", "hints"}) {
    text += "&";
    text += name;
    text += "=" + entries_of(stored.member(name));
  }
  return text;
}

}  // namespace

PageState read_page_state(std::string_view text) {
  if (!text.empty() && text.front() == '#') {
    text.remove_prefix(1);
  }
  if (!text.empty() && text.front() == '{') {
    if (const std::optional<JsonValue> stored = read_json(text);
        stored && stored->kind == JsonValue::Kind::object) {
      PageState state = read_page_state(fragment_of_earlier(*stored));
      state.earlier_form = true;
      state.rewritten =
          state.board
              ? board_fragment({state.run_fragment, state.held, state.checked, state.hints})
              : options_fragment(
                    state.more_upgrades ? engine::MoreUpgrades::on : engine::MoreUpgrades::off,
                    state.save_seed ? core::SaveSeed::on : core::SaveSeed::off);
      return state;
    }
  }
  PageState state;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('&', start), text.size());
    const std::string_view part = text.substr(start, end - start);
    start = end + 1;
    const std::size_t equals = part.find('=');
    const std::string_view name = part.substr(0, equals);
    const std::string value =
        equals == std::string_view::npos ? "" : decoded(part.substr(equals + 1));
    if (name == "seed") {
      state.seed = value;
    } else if (name == "u" || name == "more_upgrades") {
      state.more_upgrades = true;
    } else if (name == "s" || name == "save_seed") {
      state.save_seed = true;
    } else if (name == "held") {
      state.board = true;
      state.held = held_of(value);
    } else if (name == "checked") {
      state.board = true;
      state.checked = checked_of(value);
    } else if (name == "hints") {
      state.board = true;
      state.hints = hints_of(value);
    }
  }
  // The seed box reads the text as the console reads its argument; 0 takes
  // a random seed, which no link can name.
  const std::uint32_t seed = state.seed ? core::parse_seed(*state.seed) : 0;
  if (seed != 0) {
    state.run =
        run_key(seed, state.more_upgrades ? engine::MoreUpgrades::on : engine::MoreUpgrades::off);
    state.run_fragment = share_fragment(
        seed, state.more_upgrades ? engine::MoreUpgrades::on : engine::MoreUpgrades::off,
        state.save_seed ? core::SaveSeed::on : core::SaveSeed::off);
  }
  return state;
}

std::string where_hint_id(int code) { return "k" + std::to_string(code); }

std::string run_key(std::uint32_t seed, engine::MoreUpgrades more_upgrades) {
  return std::to_string(core::signed_seed(seed)) +
         (more_upgrades == engine::MoreUpgrades::on ? "u" : "");
}

std::string share_fragment(std::uint32_t seed, engine::MoreUpgrades more_upgrades,
                           core::SaveSeed save_seed) {
  // A decimal seed needs no escape in a fragment.
  return "seed=" + std::to_string(core::signed_seed(seed)) +
         (more_upgrades == engine::MoreUpgrades::on ? "&u" : "") +
         (save_seed == core::SaveSeed::on ? "&s" : "");
}

std::string options_fragment(engine::MoreUpgrades more_upgrades, core::SaveSeed save_seed) {
  const bool upgrades = more_upgrades == engine::MoreUpgrades::on;
  const bool named = save_seed == core::SaveSeed::on;
  return std::string(upgrades ? "u" : "") + (upgrades && named ? "&" : "") + (named ? "s" : "");
}

std::string board_fragment(const Board& board) {
  std::string out = board.run_fragment;
  const auto part = [&out](std::string_view name, const std::vector<std::string>& entries) {
    if (entries.empty()) {
      return;
    }
    out += out.empty() ? "" : "&";
    out += name;
    out += '=';
    for (std::size_t i = 0; i < entries.size(); ++i) {
      out += i == 0 ? "" : ".";
      out += entries[i];
    }
  };
  const auto numbers = [](std::vector<int> values) {
    std::sort(values.begin(), values.end());
    std::vector<std::string> texts;
    for (const int value : values) {
      texts.push_back(std::to_string(value));
    }
    return texts;
  };
  part("held", numbers(board.held));
  part("checked", numbers(board.checked));
  part("hints", board.hints);
  return out;
}

std::optional<Board> read_board_json(std::string_view json) {
  const std::optional<JsonValue> value = read_json(json);
  if (!value || value->kind != JsonValue::Kind::object) {
    return std::nullopt;
  }
  const JsonValue* run = value->member("runFragment");
  // The run's fragment is read back as any fragment is, and written anew.
  const PageState run_state =
      read_page_state(run != nullptr && run->kind == JsonValue::Kind::string ? run->text : "");
  const PageState board = read_page_state("held=" + entries_of(value->member("held")) +
                                          "&checked=" + entries_of(value->member("checked")) +
                                          "&hints=" + entries_of(value->member("hints")));
  return Board{run_state.run_fragment, board.held, board.checked, board.hints};
}

std::string page_state_json(const PageState& state) {
  core::JsonWriter json(core::JsonSpacing::compact);
  json.begin_object();
  json.key("seed");
  if (state.seed) {
    json.string(*state.seed);
  } else {
    json.null();
  }
  json.key("moreUpgrades");
  json.boolean(state.more_upgrades);
  json.key("saveSeed");
  json.boolean(state.save_seed);
  json.key("board");
  json.boolean(state.board);
  json.key("held");
  json.numbers(state.held);
  json.key("checked");
  json.numbers(state.checked);
  json.key("hints");
  json.strings(state.hints);
  json.key("run");
  json.string(state.run);
  json.key("runFragment");
  json.string(state.run_fragment);
  json.key("earlierForm");
  json.boolean(state.earlier_form);
  json.key("rewritten");
  json.string(state.rewritten);
  json.end_object();
  return json.text();
}

}  // namespace zidaza::web
