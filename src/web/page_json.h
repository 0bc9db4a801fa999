// The few pieces of JSON that the page's reports are written with, and the
// one reading of JSON that the page hands in: what an older page stored, and
// the board that the script asks a link for.
#ifndef ZIDAZA_WEB_PAGE_JSON_H
#define ZIDAZA_WEB_PAGE_JSON_H

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zidaza::web {

// Appends `text` as a JSON string, as core::json_string writes it.
void append_json_string(std::string& out, std::string_view text);

// Appends `texts` as a JSON array of strings.
void append_string_array(std::string& out, std::span<const std::string> texts);

// Appends `numbers` as a JSON array of numbers.
void append_number_array(std::string& out, std::span<const int> numbers);

// A JSON value as read. Of an object, `keys` and `items` go together, in
// the order written.
struct JsonValue {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<std::string> keys;
  std::vector<JsonValue> items;

  // Returns the member `key` of an object (the last, when written twice),
  // null for anything else.
  const JsonValue* member(std::string_view key) const;
};

// Reads `text` as one JSON value, blanks around it allowed; none when it is
// not JSON, or nests deeper than 32 arrays and objects.
std::optional<JsonValue> read_json(std::string_view text);

}  // namespace zidaza::web

#endif  // ZIDAZA_WEB_PAGE_JSON_H
