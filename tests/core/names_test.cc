/*
 * Checks how a names file, JSON in which a user gives items, locations and groups names and notes
 * of their own, is read, refused and shown. The text goes through read_names, which gives either a
 * filled Names or a message saying what is wrong; the label and name functions then turn a Names
 * into words for display and fall back on built-in ones such as "Key item 7". The template that
 * names_template writes has to pass the same reader, so template, reader and built-in words must
 * change together.
 */
#include "core/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zidaza::core {
namespace {

// A file around `members`, the members after "format".
std::string file_with(const std::string& members) {
  return "{\"format\": 1" + (members.empty() ? "" : ", " + members) + "}";
}

TEST(ReadNames, ReadsEveryKindOfEntryWithItsNote) {
  const Result<Names> reading = read_names(
      "\xEF\xBB\xBF{\n"
      "  \"format\": 1,\n"
      "  \"items\": {\"7\": {\"name\": \"Widget \\u00e9\\ud83d\\ude00\", \"note\": \"mine\"},\n"
      "            \"255\": {\"name\": \"Last\"}},\n"
      "  \"locations\": {\"0\": {\"note\": \"first\", \"name\": \"Start\"},\n"
      "                \"36\": {\"name\": \"Cave, \\\"deep\\\"\"}},\n"
      "  \"groups\": {\"1\": {\"name\": \"North\"}, \"4\": {\"name\": \"\xE5\x8C\x97\"}}\n"
      "}\n");
  // This has to end the test on a refusal, since the next line takes the value out of the result
  // and a refused file holds none.
  ASSERT_TRUE(reading.ok()) << reading.error();
  const Names& names = *reading;
  EXPECT_EQ(names.items[7].name, "Widget \xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(names.items[7].note, "mine");
  EXPECT_EQ(names.items[255].name, "Last");
  EXPECT_EQ(names.items[255].note, "");
  // Code 0 has no entry in the file. What is left out stays empty in Names; zidaza's own word is
  // put in only when a label or name is asked for.
  EXPECT_EQ(names.items[0].name, "");
  EXPECT_EQ(names.locations[0].name, "Start");
  EXPECT_EQ(names.locations[0].note, "first");
  EXPECT_EQ(names.locations[36].name, "Cave, \"deep\"");
  // Groups are numbered from 1 in the file but stored from 0, so key "1" lands in groups[0] and
  // key "4" in groups[3]. Items and locations are stored under the number they are written with.
  EXPECT_EQ(names.groups[0].name, "North");
  EXPECT_EQ(names.groups[3].name, "\xE5\x8C\x97");
  EXPECT_EQ(names.groups[1].name, "");
}

TEST(ReadNames, TakesTheTemplateAsItIsWithZidazasOwnWords) {
  const std::string text = names_template();
  const Result<Names> reading = read_names(text);
  ASSERT_TRUE(reading.ok()) << reading.error();
  // The codes that the location table's starting items and upgrades hold.
  const std::vector<int> codes = {0, 1, 2, 3, 5, 6, 7, 8, 9};
  // Goes through the codes that are not listed too, so an entry too many in the template fails
  // just as a missing one does. Code 4, for example, is not in the list and must come back with an
  // empty name.
  for (int code = 0; code < NUM_ITEM_CODES; ++code) {
    const bool listed = std::find(codes.begin(), codes.end(), code) != codes.end();
    // The four key items have a wording of their own: code 7 reads "Key item 7", code 8 reads
    // "Item code 8".
    const bool key = code == 0 || code == 1 || code == 7 || code == 9;
    EXPECT_EQ(reading->items[static_cast<std::size_t>(code)].name,
              !listed ? ""
              : key   ? "Key item " + std::to_string(code)
                      : "Item code " + std::to_string(code))
        << code;
  }
  for (int index = 0; index < 37; ++index) {
    EXPECT_EQ(reading->locations[static_cast<std::size_t>(index)].name,
              "Location " + std::to_string(index));
    // Searches the text itself because the reading cannot show this: a note left out and a note
    // written as "" both come back empty. The template must spell out the empty note, so that a
    // user sees where to write one.
    EXPECT_NE(text.find("\"" + std::to_string(index) + "\": {\"name\": \"Location " +
                        std::to_string(index) + "\", \"note\": \"\"}"),
              std::string::npos);
  }
  for (int group = 1; group <= 4; ++group) {
    // The loop counts groups as the file does, hence the step back by one for the array.
    EXPECT_EQ(reading->groups[static_cast<std::size_t>(group - 1)].name,
              "Group " + std::to_string(group));
  }
  EXPECT_TRUE(text.starts_with("{\n  \"format\": 1,\n"));
  EXPECT_TRUE(text.ends_with("}\n"));
}

TEST(ReadNames, RefusesWhatIsNoNamesFileNamingTheKeyAndTheLine) {
  // Numbers count as they are written: 1.0 is not format 1, and "07" is no location although "7"
  // is one, so a number cannot be given twice under two spellings.
  struct Case {
    std::string text;
    std::string error;
  };
  // Each is one character over its limit, 40 for a name and 200 for a note. The lengths that just
  // fit are tested further down.
  const std::string long_name(41, 'a');
  const std::string long_note(201, 'b');
  // Offsets count bytes from 0 over the whole file: 13 bytes of the first line, two newlines and
  // 27 bytes up to and including the a put the 0xFF at offset 42. A raw tab in a name breaks JSON
  // itself, while an escaped \n is valid JSON that a name still may not hold, so the two have
  // different messages. Some literals are split after \xAE because C++ would read the b that
  // follows as one more digit of the escape.
  const Case cases[] = {
      {"", "line 1: a names file is one JSON object, and this starts with the end of the file"},
      {"[]", "line 1: a names file is one JSON object, and this starts with a list"},
      {"{}", "line 1: the file has no \"format\" (the template's first key, \"format\": 1)"},
      {"{\"format\": 2}", "line 1: \"format\" must be 1, the format this zidaza reads, and is 2"},
      {"{\"format\": 1.0}",
       "line 1: \"format\" must be 1, the format this zidaza reads, and is 1.0"},
      {"{\"format\": \"1\"}",
       "line 1: \"format\" must be 1, the format this zidaza reads, and is a string"},
      {file_with("\"colour\": {}"),
       "line 1: unknown key \"colour\" in the file (it takes \"format\", \"items\", \"locations\" "
       "and \"groups\")"},
      {"{\"format\": 1,\n\"format\": 1}", "line 2: the key \"format\" is given twice in the file"},
      {file_with("\"locations\": {\"26\": {\"name\": \"a\"},\n \"26\": {\"name\": \"b\"}}"),
       "line 2: the key \"26\" is given twice in \"locations\""},
      {file_with("\"locations\": {\"26\": {\"name\": \"a\", \"name\": \"b\"}}"),
       "line 1: the key \"name\" is given twice in \"locations\" \"26\""},
      {file_with("\"items\": {}, \"items\": {}"),
       "line 1: the key \"items\" is given twice in the file"},
      {file_with("\"locations\": {\"37\": {\"name\": \"a\"}}"),
       "line 1: unknown key \"37\" in \"locations\" (it takes the locations 0 to 36, written as "
       "decimal numbers)"},
      {file_with("\"locations\": {\"07\": {\"name\": \"a\"}}"),
       "line 1: unknown key \"07\" in \"locations\" (it takes the locations 0 to 36, written as "
       "decimal numbers)"},
      {file_with("\"groups\": {\"0\": {\"name\": \"a\"}}"),
       "line 1: unknown key \"0\" in \"groups\" (it takes the groups 1 to 4, written as decimal "
       "numbers)"},
      {file_with("\"items\": {\"256\": {\"name\": \"a\"}}"),
       "line 1: unknown key \"256\" in \"items\" (it takes the item codes 0 to 255, written as "
       "decimal numbers)"},
      {file_with("\"items\": {\"0x1A\": {\"name\": \"a\"}}"),
       "line 1: unknown key \"0x1A\" in \"items\" (it takes the item codes 0 to 255, written as "
       "decimal numbers)"},
      {file_with("\"items\": {\"7\": {\"nmae\": \"a\"}}"),
       "line 1: unknown key \"nmae\" in \"items\" \"7\" (an entry takes \"name\" and \"note\")"},
      {file_with("\"items\": {\"7\": {\"note\": \"a\"}}"),
       "line 1: \"items\" \"7\" has no \"name\" (leave the entry out to keep zidaza's word)"},
      {file_with("\"items\": {\"7\": {\"name\": \"\"}}"),
       "line 1: the name of item code 7 is empty (leave the entry out to keep zidaza's word)"},
      {file_with("\"items\": {\"7\": \"Widget\"}"),
       "line 1: the value of \"items\" \"7\" must be an object with \"name\" and \"note\", and is "
       "a string"},
      {file_with("\"items\": [1]"), "line 1: \"items\" must be an object, and is a list"},
      {file_with("\"groups\": {\"2\": {\"name\": 5}}"),
       "line 1: the name of group 2 must be a string, and is a number"},
      {file_with("\"groups\": {\"2\": {\"name\": null}}"),
       "line 1: the name of group 2 must be a string, and is null"},
      {file_with("\"groups\": {\"2\": {\"name\": \"" + long_name + "\"}}"),
       "line 1: the name of group 2 has 41 characters, more than the 40 it may have"},
      {file_with("\"groups\": {\"2\": {\"name\": \"a\", \"note\": \"" + long_note + "\"}}"),
       "line 1: the note of group 2 has 201 characters, more than the 200 it may have"},
      {file_with("\"groups\": {\"2\": {\"name\": \"a\\nb\"}}"),
       "line 1: the name of group 2 holds the control character U+000A"},
      {file_with("\"groups\": {\"2\": {\"name\": \"a\tb\"}}"),
       "line 1: the name of group 2 holds a control character (U+0009) that JSON writes only "
       "escaped"},
      {file_with("\"groups\": {\"2\": {\"name\": \"a\\u0085b\"}}"),
       "line 1: the name of group 2 holds the control character U+0085"},
      {file_with("\"groups\": {\"2\": {\"name\": \"a\xE2\x80\xAE"
                 "b\"}}"),
       "line 1: the name of group 2 holds the control character U+202E"},
      {file_with("\"groups\": {\"2\": {\"name\": \"a\\ud800b\"}}"),
       "line 1: the name of group 2 holds a lone high surrogate (\\u escape)"},
      {file_with("\"groups\": {\"2\": {\"name\": \"a\\udc00b\"}}"),
       "line 1: the name of group 2 holds a lone low surrogate (\\u escape)"},
      {file_with("\"groups\": {\"2\": {\"name\": \"a\\x41\"}}"),
       "line 1: the name of group 2 holds an escape that JSON has not"},
      {file_with("\"groups\": {\"2\": {\"name\": \"a\\u00G1\"}}"),
       "line 1: the name of group 2 holds a \\u escape without four hexadecimal digits"},
      {"{\"format\": 1,\n\n\"groups\": {\"2\": {\"name\": \"a\xFF\"}}}",
       "line 3: the file is not UTF-8 (byte 0xFF at offset 42)"},
      {"{\"format\": 1, \"x\xC0\xAF\": 1}",
       "line 1: the file is not UTF-8 (byte 0xC0 at offset 16)"},
      {"{\"format\": 1, \"\xED\xA0\x80\": 1}",
       "line 1: the file is not UTF-8 (byte 0xED at offset 15)"},
      {"{\"format\": 1} {}", "line 1: the file goes on after its object"},
      {"{\"format\": 1,}", "line 1: expected a key in quotes in the file, found no JSON value"},
      {"{\"format\": 1 \"items\": {}}",
       "line 1: expected , or } after the value of \"format\" in the file, found \"\\\"\""},
      // What was found is quoted as JSON writes it: a control character
      // escaped, a character of several bytes whole.
      {"{\"format\": 1 \x01}",
       "line 1: expected , or } after the value of \"format\" in the file, found \"\\u0001\""},
      {"{\"format\": 1 \x7F}",
       "line 1: expected , or } after the value of \"format\" in the file, found \"\\u007F\""},
      {file_with("\"a\xE2\x80\xAE"
                 "b\\u0085\": 1"),
       "line 1: unknown key \"a\\u202Eb\\u0085\" in the file (it takes \"format\", \"items\", "
       "\"locations\" and \"groups\")"},
      {"{\"format\": 1 \xC3\xA9}",
       "line 1: expected , or } after the value of \"format\" in the file, found \"\xC3\xA9\""},
      {"{\"format\" 1}", "line 1: expected : after the key \"format\" in the file"},
      {"{\"format\": 1, \"groups\": {\"2\": {\"name\": \"a",
       "line 1: the name of group 2 is not closed: the file ends inside it"},
      {"{\"format\": 1, \"groups\": {",
       "line 1: expected a key in quotes in \"groups\", found the end of the file"},
  };
  for (const Case& c : cases) {
    const Result<Names> reading = read_names(c.text);
    // The cases have no titles, so a failure prints the text that was read.
    EXPECT_EQ(reading.error(), c.error) << c.text;
  }
}

TEST(ReadNames, RefusesAFileLargerThanTheBound) {
  std::string text = file_with("");
  // Blanks after the closing brace are allowed, so they can fill the file up to any size:
  // {"format": 1} has 13 bytes, and 262131 blanks bring it to exactly 262144, the largest size
  // taken. One blank more is refused, with a message that names no line.
  text.append(kMaxNamesFileBytes - text.size(), ' ');
  EXPECT_TRUE(read_names(text).ok());
  text.push_back(' ');
  EXPECT_EQ(read_names(text).error(),
            "the file has 262145 bytes, more than the 262144 a names file may have");
}

TEST(ReadNames, TakesNamesAndNotesUpToTheirLengthInCharacters) {
  // 40 three-byte characters: 120 bytes, 40 characters.
  std::string name;
  // A limit counted in bytes would refuse this name, as its 120 bytes are three times the 40
  // allowed.
  for (int i = 0; i < 40; ++i) {
    name += "\xE5\x8C\x97";
  }
  const Result<Names> reading =
      read_names(file_with("\"locations\": {\"5\": {\"name\": \"" + name + "\", \"note\": \"" +
                           std::string(200, 'n') + "\"}}"));
  ASSERT_TRUE(reading.ok()) << reading.error();
  // The bytes must come back unchanged, not cut or escaped.
  EXPECT_EQ(reading->locations[5].name, name);
}

TEST(NameLabels, KeepTheNumberBesideAName) {
  Names names;
  names.items[7].name = "Widget";
  // This name is the same as zidaza's own word, as it would be in a template left unedited. The
  // label must then not add the number again: "Item code 2", not "Item code 2 (2)".
  names.items[2].name = "Item code 2";
  names.locations[26].name = "By the river";
  names.groups[1].name = "North";
  EXPECT_EQ(item_label(&names, 7), "Widget (7)");
  EXPECT_EQ(item_label(&names, 9), "Key item 9");
  EXPECT_EQ(item_label(&names, 2), "Item code 2");
  // A null pointer stands for no names file at all and gives the built-in words, the same as an
  // entry with an empty name does.
  EXPECT_EQ(item_label(nullptr, 7), "Key item 7");
  EXPECT_EQ(location_label(&names, 26), "By the river (26)");
  EXPECT_EQ(location_label(&names, 25), "Location 25");
  EXPECT_EQ(group_label(&names, 2), "North (2)");
  EXPECT_EQ(group_label(nullptr, 2), "Group 2");
  // The name functions leave out the number that the labels add: "Widget" here, "Widget (7)"
  // above. For an entry without a name both give the built-in word, which has the number in it
  // already.
  EXPECT_EQ(item_name(names, 7), "Widget");
  EXPECT_EQ(item_name(names, 3), "Item code 3");
  EXPECT_EQ(location_name(names, 0), "Location 0");
  EXPECT_EQ(group_name(names, 2), "North");
}

}  // namespace
}  // namespace zidaza::core
