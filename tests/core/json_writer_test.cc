#include "core/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace zidaza::core {
namespace {

TEST(JsonString, EscapesWhatJsonCannotHoldAsItIs) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"plain 0x6446", "\"plain 0x6446\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"two\nlines\tand a tab", "\"two\\nlines\\tand a tab\""},
      {std::string("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\""},
      {"\x1f\x7f", "\"\\u001f\x7f\""},
      // Bytes above 0x7F pass as they are: the texts are UTF-8.
      {"\xE2\x80\xA6", "\"\xE2\x80\xA6\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json_string(c.text), c.json);
  }
}

TEST(JsonWriter, NestsObjectsAndListsOneEntryALine) {
  JsonWriter json;
  json.begin_object();
  json.key("format");
  json.number(1);
  json.key("empty");
  json.begin_list();
  json.end_list();
  json.key("list");
  json.begin_list();
  json.begin_object();
  json.key("at");
  json.numbers({3, -4});
  json.key("none");
  json.numbers({});
  json.end_object();
  json.null();
  json.boolean(false);
  json.string("x");
  json.end_list();
  json.key("nothing");
  json.begin_object();
  json.end_object();
  json.end_object();
  EXPECT_EQ(json.text(),
            "{\n"
            "  \"format\": 1,\n"
            "  \"empty\": [],\n"
            "  \"list\": [\n"
            "    {\n"
            "      \"at\": [3, -4],\n"
            "      \"none\": []\n"
            "    },\n"
            "    null,\n"
            "    false,\n"
            "    \"x\"\n"
            "  ],\n"
            "  \"nothing\": {}\n"
            "}\n");
}

}  // namespace
}  // namespace zidaza::core
