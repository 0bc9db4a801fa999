// The JSON documents that tests check, read with nlohmann-json, a reader
// apart from the writer that made them, so that a check looks at a field
// and not at how the text happens to be laid out.
#ifndef ZIDAZA_TESTS_SUPPORT_PARSED_JSON_H
#define ZIDAZA_TESTS_SUPPORT_PARSED_JSON_H

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zidaza::testing {

// In the order written, so that a check can see the order of the members.
using Json = nlohmann::ordered_json;

// Reads `text`, failing the test when it is not JSON (the value is then
// null, and every check of a field fails too).
inline Json parsed_json(const std::string& text) {
  Json document = Json::parse(text, nullptr, false);
  if (document.is_discarded()) {
    ADD_FAILURE() << "not JSON: " << text;
    return nullptr;
  }
  return document;
}

// Whether some string anywhere in `value` (keys aside) holds `part`.
inline bool any_string_holds(const Json& value, std::string_view part) {
  if (value.is_string()) {
    return value.get_ref<const std::string&>().find(part) != std::string::npos;
  }
  return (value.is_array() || value.is_object()) &&
         std::any_of(value.begin(), value.end(),
                     [&](const Json& item) { return any_string_holds(item, part); });
}

// Whether `list` is an array that has `entry` among its entries.
inline bool lists(const Json& list, const Json& entry) {
  return list.is_array() && std::find(list.begin(), list.end(), entry) != list.end();
}

// The names of the members of `object`, in the order written.
inline std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  if (object.is_object()) {
    for (const auto& member : object.items()) {
      keys.push_back(member.key());
    }
  }
  return keys;
}

// Whether `object` has every member of `members`, with its value, one right
// after another in the order of `members`; other members may come before
// and after the run.
inline bool has_members_in_order(const Json& object, const Json& members) {
  const std::vector<std::string> keys = keys_of(object);
  const std::vector<std::string> wanted = keys_of(members);
  if (wanted.empty() ||
      std::search(keys.begin(), keys.end(), wanted.begin(), wanted.end()) == keys.end()) {
    return false;
  }
  for (const auto& member : members.items()) {
    if (*object.find(member.key()) != member.value()) {
      return false;
    }
  }
  return true;
}

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_PARSED_JSON_H
