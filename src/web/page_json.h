// The one reading of JSON that the page hands in: what an older page stored,
// and the board that the script asks a link for. (Its reports are written
// with core::JsonWriter.)
#ifndef ZIDAZA_WEB_PAGE_JSON_H
#define ZIDAZA_WEB_PAGE_JSON_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zidaza::web {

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
