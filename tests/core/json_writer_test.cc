#include "core/json_writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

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

// Entries of a one-line object or list follow one another after ", "; a
// list of lines within it still gives each entry a line, two blanks in for
// each object and list open around it, and closes at the indentation of the
// line it opened on.
TEST(JsonWriter, KeepsOneLineEntriesOnTheLineOfTheirBracket) {
  JsonWriter json;
  json.begin_list();
  json.begin_object(JsonLayout::one_line);
  json.key("name");
  json.string("a");
  json.key("flags");
  json.begin_list(JsonLayout::one_line);
  json.end_list();
  json.key("rows");
  json.begin_list(JsonLayout::one_line);
  json.strings(std::vector<std::string>{"k0", "k1"});
  json.numbers({7});
  json.end_list();
  json.key("children");
  json.begin_list();
  json.begin_object(JsonLayout::one_line);
  json.key("x");
  json.number(1);
  json.end_object();
  json.number(2);
  json.end_list();
  json.end_object();
  json.begin_object(JsonLayout::one_line);
  json.end_object();
  json.end_list();
  EXPECT_EQ(
      json.text(),
      "[\n"
      "  {\"name\": \"a\", \"flags\": [], \"rows\": [[\"k0\", \"k1\"], [7]], \"children\": [\n"
      "      {\"x\": 1},\n"
      "      2\n"
      "  ]},\n"
      "  {}\n"
      "]\n");
}

TEST(JsonWriter, IndentsByTheBlanksItIsGiven) {
  JsonWriter json(JsonSpacing::spaced, 1);
  json.begin_object();
  json.key("runs");
  json.begin_list();
  json.begin_object();
  json.key("seeds");
  json.number(3);
  json.end_object();
  json.end_list();
  json.end_object();
  EXPECT_EQ(json.text(), "{\n \"runs\": [\n  {\n   \"seeds\": 3\n  }\n ]\n}\n");
}

// Whatever layout each object and list asks for, a compact document has no
// blank and no newline outside its strings, not even a last one.
TEST(JsonWriter, CompactHasNoBlankAndNoNewline) {
  JsonWriter json(JsonSpacing::compact);
  json.begin_object();
  json.key("ok");
  json.boolean(true);
  json.key("lines");
  json.begin_list();
  json.string("a b");
  json.numbers({1, -2});
  json.begin_object(JsonLayout::one_line);
  json.key("x");
  json.null();
  json.end_object();
  json.end_list();
  json.key("none");
  json.strings({});
  json.end_object();
  EXPECT_EQ(json.text(), "{\"ok\":true,\"lines\":[\"a b\",[1,-2],{\"x\":null}],\"none\":[]}");
}

// The shortest digits that read back as the same double, placed as
// nlohmann-json places them: a decimal point while at most 15 digits stand
// before it and at most 4 zeros after it, else an exponent of at least two
// digits with its sign; JSON has no number for what is not finite.
TEST(JsonWriter, WritesRealsInTheirShortestForm) {
  const std::pair<double, const char*> cases[] = {
      {2.0, "2.0"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {12.345, "12.345"},
      {100.0, "100.0"},
      {1.0 / 3, "0.3333333333333333"},
      // The same double as 273.40842618384403, in fewer digits.
      {273.40842618384403, "273.408426183844"},
      {123456789012345.0, "123456789012345.0"},
      {1e15, "1e+15"},
      {1234567890123456.0, "1.234567890123456e+15"},
      {1e21, "1e+21"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {1.5e-5, "1.5e-05"},
      {-2.5e-7, "-2.5e-07"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& [value, text] : cases) {
    JsonWriter json(JsonSpacing::compact);
    json.real(value);
    EXPECT_EQ(json.text(), text) << value;
  }
}

}  // namespace
}  // namespace zidaza::core
