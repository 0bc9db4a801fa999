/*
 * Feeds short texts to read_json and checks the tree of values it gives, or that it gives none,
 * covering escapes, repeated keys, malformed texts and the depth limit.
 */
#include "web/page_json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zidaza::web {
namespace {

TEST(ReadJson, ReadsEveryKindOfValue) {
  const std::optional<JsonValue> value = read_json(
      " {\"a\":[1,-2.5e1,0,true,false,null],\"b\":{\"c\":\"x\\\"\\\\\\/\\b\\f\\n\\r\\t\"},"
      "\"u\":\"\\u00e9\\u20AC\\ud83d\\ude00\\ud800\",\"a\":\"last\"} ");
  ASSERT_TRUE(value.has_value());
  ASSERT_EQ(value->kind, JsonValue::Kind::object);
  // Four keys, not three: the text names "a" twice and both entries stay, in the order of the
  // text. So items[0] is the first "a", the list, while member("a") finds the last one.
  ASSERT_EQ(value->keys.size(), 4U);
  const JsonValue& list = value->items[0];
  ASSERT_EQ(list.kind, JsonValue::Kind::array);
  ASSERT_EQ(list.items.size(), 6U);
  EXPECT_EQ(list.items[0].number, 1);
  EXPECT_EQ(list.items[1].number, -25);
  EXPECT_EQ(list.items[2].number, 0);
  EXPECT_TRUE(list.items[3].boolean);
  EXPECT_EQ(list.items[4].kind, JsonValue::Kind::boolean);
  EXPECT_FALSE(list.items[4].boolean);
  EXPECT_EQ(list.items[5].kind, JsonValue::Kind::null);
  ASSERT_NE(value->member("b"), nullptr);
  EXPECT_EQ(value->member("b")->member("c")->text, "x\"\\/\b\f\n\r\t");
  // A lone surrogate half stands for U+FFFD.
  EXPECT_EQ(value->member("u")->text, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD");
  EXPECT_EQ(value->member("a")->text, "last");
  EXPECT_EQ(value->member("none"), nullptr);
  // This value is an array, so a lookup by key gives null.
  EXPECT_EQ(value->items[0].member("a"), nullptr);
}

TEST(ReadJson, RefusesWhatIsNotJson) {
  for (const char* text :
       {"",      " ",   "{",       "}",           "[1,]",     "[,1]",    "{\"a\"}",    "{\"a\":}",
        "{a:1}", "01",  "1.",      ".5",          "-",        "1e",      "+1",         "tru",
        "nul",   "\"a", "\"\\x\"", "\"\\u12g4\"", "\"a\nb\"", "[1] [2]", "{\"a\":1,}", "'a'"}) {
    EXPECT_FALSE(read_json(text).has_value()) << text;
  }
}

TEST(ReadJson, RefusesNestingBeyondItsDepth) {
  // The limit is 32 levels: 33 nested arrays are refused though the text is well formed. The
  // unclosed 100000 brackets must be refused too, without exhausting the stack.
  EXPECT_TRUE(read_json(std::string(32, '[') + std::string(32, ']')).has_value());
  EXPECT_FALSE(read_json(std::string(33, '[') + std::string(33, ']')).has_value());
  EXPECT_FALSE(read_json(std::string(100000, '[')).has_value());
}

}  // namespace
}  // namespace zidaza::web
