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
      // Well-formed UTF-8 passes as it is, up to the longest sequence.
      {"\xE2\x80\xA6", "\"\xE2\x80\xA6\""},
      {"\xC2\x80 \xDF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF",
       "\"\xC2\x80 \xDF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json_string(c.text), c.json);
  }
}

// Each byte that is not part of well-formed UTF-8 becomes one U+FFFD (EF BF
// BD), by the Unicode table of well-formed sequences; the bytes around it
// stay as they are.
TEST(JsonString, WritesEachByteThatIsNotUtf8AsOneReplacementCharacter) {
  const std::string mark = "\xEF\xBF\xBD";
  struct Case {
    const char* what;
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"a lone byte 0xFF after digits", "42\xFF", "\"42" + mark + "\""},
      {"a Latin-1 letter", "caf\xE9.nes", "\"caf" + mark + ".nes\""},
      {"a lone continuation byte", "\x80x", "\"" + mark + "x\""},
      {"a cut sequence at the end", "x\xE2\x80", "\"x" + mark + mark + "\""},
      {"a cut sequence before a quote", "\xE2\"", "\"" + mark + "\\\"\""},
      {"an overlong slash", "\xC0\xAF", "\"" + mark + mark + "\""},
      {"an overlong three-byte form", "\xE0\x80\xAF", "\"" + mark + mark + mark + "\""},
      {"a surrogate", "\xED\xA0\x80", "\"" + mark + mark + mark + "\""},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\"" + mark + mark + mark + mark + "\""},
      {"a lead byte of no sequence", "\xF8", "\"" + mark + "\""},
      {"the mark itself, well-formed", mark, "\"" + mark + "\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json_string(c.text), c.json) << c.what;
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
