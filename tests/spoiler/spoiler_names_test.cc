// zidaza-spoiler --names and --names-template, run as a user runs them: the
// template read with a JSON library, a names file with names that a table,
// a CSV and JSON must carry as they are (a comma, quotes, characters of
// several bytes), the names checked beside the numbers of the pinned
// layout and the literal rules' spheres, the pack's names, and the files
// that are refused with nothing written.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/location_table.h"
#include "support/literal_rules.h"
#include "support/pinned_placements.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace zidaza {
namespace {

using Json = nlohmann::json;
using testing::Shown;
using testing::slurp;

// ZIDAZA_SPOILER_EXE is a string literal, joined to its neighbours when compiled. The single
// quotes keep a path with blanks as one word, while `args` stays bare so that the shell splits it
// into words.
Shown spoiler(const testing::TempDir& dir, const std::string& args) {
  return testing::run_in_shell(dir.path(), "'" ZIDAZA_SPOILER_EXE "' " + args);
}

// Binary mode writes the bytes as given, on which the exact file size in the refusal test depends.
// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// program run reads it.
void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Seed 42 with upgrades off must stay in the pinned table: find_pinned gives null for a layout
// that is not there, and its result is used here at once.
const engine::Placement& placement_42() {
  return testing::find_pinned(42, engine::MoreUpgrades::off)->placement;
}

// Group boundaries written out by hand, so that the expected groups do not come from the engine:
// locations 0 to 8 are group 1, 9 to 25 group 2, 26 to 30 group 3 and the rest group 4.
int group_of(std::size_t loc) { return loc < 9 ? 1 : loc < 26 ? 2 : loc < 31 ? 3 : 4; }

// The names file of these tests, and what each entry reads as: a name with
// a comma and quotes, one of characters of three bytes, and notes.
const char* const kNamesFile = R"({
  "format": 1,
  "items": {
    "7": {"name": "Widget", "note": "my own note"},
    "8": {"name": "Small \"gem\""}
  },
  "locations": {
    "26": {"name": "By the river, north", "note": "behind the fall"},
    "0": {"name": "\u5317 start"}
  },
  "groups": {"2": {"name": "Middle"}}
})";

// The names file names only codes 7 and 8; any other code falls back to zidaza's own words, so 9
// reads "Key item 9" and 2 reads "Item code 2".
std::string expected_item(engine::ItemCode code) {
  if (code == 7) {
    return "Widget";
  }
  if (code == 8) {
    return "Small \"gem\"";
  }
  // Code 7 is a key item too, but has already returned its own name above.
  const bool key = code == 0 || code == 1 || code == 9;
  return (key ? "Key item " : "Item code ") + std::to_string(code);
}

std::string expected_location(std::size_t loc) {
  return loc == 26  ? "By the river, north"
         : loc == 0 ? "\xE5\x8C\x97 start"
                    : "Location " + std::to_string(loc);
}

std::string expected_group(int group) {
  return group == 2 ? "Middle" : "Group " + std::to_string(group);
}

// Splits one CSV line as RFC 4180 reads it.
std::vector<std::string> csv_cells(const std::string& line) {
  // There is one cell from the start, so a line without commas gives one cell, and a comma at the
  // end of a line gives an empty last cell.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // This test must come before the plain quote's: inside quotes, two quotes in a row stand for
    // one and do not close the cell. The cell "Small ""gem""" opens, takes a quote from each pair,
    // and is closed by the last quote alone.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      cells.back().push_back('"');
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back().push_back(c);
    }
  }
  return cells;
}

// getline drops the newline and gives no empty line after the last one, so a CSV of a header and
// 37 rows counts as 38 lines. A blank line in the middle is kept.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// GoogleTest builds a new fixture for each test and calls SetUp before its body, so the tests can
// name names.json in their arguments without writing it first.
class SpoilerNames : public ::testing::Test {
 protected:
  void SetUp() override { write_text(dir.path() / "names.json", kNamesFile); }
  testing::TempDir dir;
};

// Checks the template entry by entry, then feeds it back to the program as a names file, so that a
// template the program could not read itself would fail here.
TEST_F(SpoilerNames, TheTemplateIsJsonWithEveryEntryInZidazasOwnWords) {
  const Shown shown = spoiler(dir, "--names-template");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.err, "");
  // accept reports bad JSON without throwing, so a broken template stops the test with its text
  // shown, before parse could throw.
  ASSERT_TRUE(Json::accept(shown.out)) << shown.out;
  const Json document = Json::parse(shown.out);
  EXPECT_EQ(document.at("format"), 1);
  EXPECT_EQ(document.size(), 4U);
  // Every code that the location table's starting items and upgrades hold.
  const Json& items = document.at("items");
  EXPECT_EQ(items.size(), 9U);
  // These four codes and the five of the next loop make up the nine entries counted above, so no
  // other code can be in the template. Each comparison takes the whole object, so an extra field
  // in an entry fails as well.
  for (const int code : {0, 1, 7, 9}) {
    EXPECT_EQ(items.at(std::to_string(code)),
              (Json{{"name", "Key item " + std::to_string(code)}, {"note", ""}}));
  }
  for (const int code : {2, 3, 5, 6, 8}) {
    EXPECT_EQ(items.at(std::to_string(code)),
              (Json{{"name", "Item code " + std::to_string(code)}, {"note", ""}}));
  }
  const Json& locations = document.at("locations");
  EXPECT_EQ(locations.size(), 37U);
  for (int loc = 0; loc < 37; ++loc) {
    EXPECT_EQ(locations.at(std::to_string(loc)),
              (Json{{"name", "Location " + std::to_string(loc)}, {"note", ""}}));
  }
  const Json& groups = document.at("groups");
  EXPECT_EQ(groups.size(), 4U);
  for (int group = 1; group <= 4; ++group) {
    EXPECT_EQ(groups.at(std::to_string(group)),
              (Json{{"name", "Group " + std::to_string(group)}, {"note", ""}}));
  }

  // The template, saved as it is, is a names file; its names are the words
  // the programs show anyway.
  write_text(dir.path() / "template.json", shown.out);
  const Shown table = spoiler(dir, "42 --csv --names template.json");
  ASSERT_EQ(table.status, 0) << table.err;
  const std::vector<std::string> lines = lines_of(table.out);
  ASSERT_EQ(lines.size(), 38U);
  for (std::size_t loc = 0; loc < 37; ++loc) {
    // The header is lines[0], so location `loc` is on line loc + 1. Cells 7 and 8 are the location
    // and group names, which follow the seven columns of numbers and marks.
    const std::vector<std::string> cells = csv_cells(lines[loc + 1]);
    ASSERT_EQ(cells.size(), 10U) << lines[loc + 1];
    EXPECT_EQ(cells[7], "Location " + std::to_string(loc));
    EXPECT_EQ(cells[8], "Group " + std::to_string(group_of(loc)));
  }
}

// Cells are compared after csv_cells has undone the quoting, so names with commas or quotes must
// come back whole. The count of 10 would be wrong if a comma in a name were left unquoted.
TEST_F(SpoilerNames, TheCsvHasTheNamesBesideTheNumbers) {
  const Shown shown = spoiler(dir, "42 --csv --names names.json");
  ASSERT_EQ(shown.status, 0) << shown.err;
  const std::vector<std::string> lines = lines_of(shown.out);
  ASSERT_EQ(lines.size(), 38U);
  EXPECT_EQ(lines[0],
            "index,offset,group,item,mark,requires,sphere,location_name,group_name,item_name");
  for (std::size_t loc = 0; loc < 37; ++loc) {
    const std::vector<std::string> cells = csv_cells(lines[loc + 1]);
    ASSERT_EQ(cells.size(), 10U) << lines[loc + 1];
    EXPECT_EQ(cells[0], std::to_string(loc));
    EXPECT_EQ(cells[2], std::to_string(group_of(loc)));
    EXPECT_EQ(cells[3], std::to_string(placement_42()[loc]));
    EXPECT_EQ(cells[7], expected_location(loc));
    EXPECT_EQ(cells[8], expected_group(group_of(loc)));
    EXPECT_EQ(cells[9], expected_item(placement_42()[loc]));
  }
  // The line of a name with a comma is quoted as RFC 4180 quotes.
  EXPECT_NE(lines[27].find(",\"By the river, north\",Group 3,"), std::string::npos) << lines[27];
}

TEST_F(SpoilerNames, TheTableAlignsTheNamesAfterTheNumbers) {
  const Shown plain = spoiler(dir, "42");
  const Shown shown = spoiler(dir, "42 --names names.json");
  ASSERT_EQ(shown.status, 0) << shown.err;
  const std::vector<std::string> lines = lines_of(shown.out);
  // The seed line, the check code, a blank line, then the table.
  ASSERT_GE(lines.size(), 41U);
  // Index of the heading line, so the row of location `loc` is lines[4 + loc] and the last of the
  // 37 rows is lines[40].
  const std::size_t head = 3;
  EXPECT_EQ(lines[head].substr(lines[head].find("sphere")),
            "sphere  location_name        group_name  item_name");
  for (std::size_t loc = 0; loc < 37; ++loc) {
    const std::string& line = lines[head + 1 + loc];
    std::string location = expected_location(loc);
    // Padded to the longest location name, 19 characters, by characters:
    // the name of location 0 has one character of three bytes.
    const std::size_t characters = loc == 0 ? 7 : location.size();
    // Location 0's name is 9 bytes but 7 characters, so it gets 12 blanks. Counting bytes would
    // give it 10 and shift the columns after it.
    location.append(19 - characters, ' ');
    std::string group = expected_group(group_of(loc));
    // The heading "group_name" is the widest text of its column with 10 characters, so "Middle"
    // gets 4 blanks and "Group 1" gets 3. These names are plain ASCII, so size() counts
    // characters.
    group.append(10 - group.size(), ' ');
    EXPECT_TRUE(
        line.ends_with("  " + location + "  " + group + "  " + expected_item(placement_42()[loc])))
        << line;
  }
  EXPECT_FALSE(shown.out.find(" \n") != std::string::npos) << "a blank at the end of a line";
  EXPECT_NE(plain.out, shown.out);
}

// The playthrough's lines with the names, against the spheres of the rules
// read literally: "Sphere s (n locations): label at label, label; ...".
TEST_F(SpoilerNames, ThePlaythroughNamesItsKeyItemsAndLocations) {
  const Shown shown = spoiler(dir, "42 --json --names names.json");
  ASSERT_EQ(shown.status, 0) << shown.err;
  ASSERT_TRUE(Json::accept(shown.out));
  const Json document = Json::parse(shown.out);
  const engine::Placement& placement = placement_42();
  const testing::LiteralPlaythrough literal = testing::literal_playthrough(placement);
  // The number is added only where a name replaces zidaza's own word, which already ends in it:
  // code 7 reads "Widget (7)", but code 0 stays "Key item 0".
  const auto label = [](const std::string& name, const std::string& word, std::size_t number) {
    return name == word ? word : name + " (" + std::to_string(number) + ")";
  };
  std::vector<std::string> expected;
  // Builds the expected line of each sphere, in two steps: count the locations that the sphere
  // opens, then list the key items that are first found in it.
  for (std::int32_t s = 0; s < literal.num_spheres; ++s) {
    int in_sphere = 0;
    for (const std::int32_t at : literal.sphere) {
      in_sphere += at == s ? 1 : 0;
    }
    std::string line = "Sphere " + std::to_string(s) + " (" + std::to_string(in_sphere) +
                       (in_sphere == 1 ? " location): " : " locations): ");
    std::string finds;
    for (const engine::ItemCode key : engine::key_items) {
      // Lowest sphere that holds a copy of this key item. A negative sphere marks a location that
      // is not reached, so copies there are passed over; with copies in spheres 2 and 1, `first`
      // becomes 2 and then 1.
      std::int32_t first = -1;
      for (std::size_t loc = 0; loc < 37; ++loc) {
        if (placement[loc] == key && literal.sphere[loc] >= 0 &&
            (first < 0 || literal.sphere[loc] < first)) {
          first = literal.sphere[loc];
        }
      }
      // A key item is listed only in the sphere where it first turns up. One with no copy in reach
      // keeps -1, matches no sphere and appears on no line.
      if (first != s) {
        continue;
      }
      finds += finds.empty() ? "" : "; ";
      finds += label(expected_item(key), "Key item " + std::to_string(key), key) + " at ";
      bool first_location = true;
      for (std::size_t loc = 0; loc < 37; ++loc) {
        // Every copy in that first sphere is listed, in location order and parted by commas;
        // copies in later spheres are left out.
        if (placement[loc] == key && literal.sphere[loc] == s) {
          finds += first_location ? "" : ", ";
          first_location = false;
          finds += label(expected_location(loc), "Location " + std::to_string(loc), loc);
        }
      }
    }
    expected.push_back(line + (finds.empty() ? "no new key item" : finds));
  }
  EXPECT_EQ(document.at("playthrough").at("lines"), Json(expected));

  // The table must close with the same lines that the JSON carries, after a blank line and a
  // heading, so both outputs are held to one expected text.
  const Shown table = spoiler(dir, "42 --names names.json");
  std::string text = "Playthrough: the key items that each sphere makes available, and where\n";
  for (const std::string& line : expected) {
    text += line + "\n";
  }
  EXPECT_TRUE(table.out.ends_with("\n\n" + text)) << table.out;
}

TEST_F(SpoilerNames, TheJsonHasTheNamesAndNotesBesideTheNumbers) {
  // The same checks run for a layout made from the seed and for one read back from an image, since
  // the names must not depend on where the layout came from.
  for (const std::string& source : {std::string("42"), std::string("--image zqr42.nes")}) {
    SCOPED_TRACE(source);
    if (source != "42") {
      // An image of seed 42's layout: the locations are all --image reads.
      std::string image(131088, '\0');
      // Each location's code goes to its offset in the image, and all other bytes stay zero.
      for (std::size_t loc = 0; loc < 37; ++loc) {
        image[static_cast<std::size_t>(engine::rom_offset[loc])] =
            static_cast<char>(placement_42()[loc]);
      }
      write_text(dir.path() / "zqr42.nes", image);
    }
    const Shown shown = spoiler(dir, source + " --json --names names.json");
    ASSERT_EQ(shown.status, 0) << shown.err;
    ASSERT_TRUE(Json::accept(shown.out));
    const Json document = Json::parse(shown.out);
    const Json& locations = document.at("locations");
    ASSERT_EQ(locations.size(), 37U);
    for (std::size_t loc = 0; loc < 37; ++loc) {
      const Json& row = locations[loc];
      EXPECT_EQ(row.at("index"), loc);
      EXPECT_EQ(row.at("code"), placement_42()[loc]);
      const engine::ItemCode code = placement_42()[loc];
      // Nested pairs that start with a string become JSON objects. A missing note must read as
      // null, not as an empty string, even where the entry has a name, as location 0 has. Both
      // arms of each conditional are Json values, so that the null arm is a JSON null and not a
      // null character pointer.
      const Json names = {
          {"location",
           {{"name", expected_location(loc)},
            {"note", loc == 26 ? Json("behind the fall") : Json(nullptr)}}},
          {"group", {{"name", expected_group(group_of(loc))}, {"note", nullptr}}},
          {"item",
           {{"name", expected_item(code)},
            {"note", code == 7 ? Json("my own note") : Json(nullptr)}}},
      };
      EXPECT_EQ(row.at("names"), names) << loc;
    }
    for (const Json& sphere : document.at("playthrough").at("spheres")) {
      for (const Json& find : sphere.at("new_key_items")) {
        EXPECT_EQ(find.at("name"), expected_item(find.at("code").get<engine::ItemCode>()));
      }
    }
  }
}

// Reads back the files of the written pack. Names from the names file carry their number in
// brackets here, while zidaza's own words stay as they are.
TEST_F(SpoilerNames, ThePackHasTheNamesWithTheirNumbers) {
  const Shown shown = spoiler(dir, "--poptracker pack --names names.json");
  ASSERT_EQ(shown.status, 0) << shown.err;
  const std::string items_text = slurp(dir.path() / "pack/items/items.json");
  const std::string locations_text = slurp(dir.path() / "pack/locations/locations.json");
  ASSERT_TRUE(Json::accept(items_text) && Json::accept(locations_text));
  std::vector<std::string> items;
  for (const Json& item : Json::parse(items_text)) {
    items.push_back(item.at("name"));
  }
  // Only the four key items are in the list, in this order, so the name given to code 8 does not
  // show up here.
  EXPECT_EQ(items,
            (std::vector<std::string>{"Key item 0", "Key item 1", "Widget (7)", "Key item 9"}));
  const Json locations = Json::parse(locations_text);
  ASSERT_EQ(locations.size(), 4U);
  // Runs on across the groups and is not reset, so the children must come in location order over
  // the whole file, and the count after the loop shows that none is left out or added.
  std::size_t loc = 0;
  for (int group = 1; group <= 4; ++group) {
    const Json& entry = locations[static_cast<std::size_t>(group - 1)];
    EXPECT_EQ(entry.at("name"), group == 2 ? "Middle (2)" : "Group " + std::to_string(group));
    for (const Json& child : entry.at("children")) {
      const std::string expected = loc == 26  ? "By the river, north (26)"
                                   : loc == 0 ? "\xE5\x8C\x97 start (0)"
                                              : "Location " + std::to_string(loc);
      EXPECT_EQ(child.at("name"), expected);
      ++loc;
    }
  }
  EXPECT_EQ(loc, 37U);
}

TEST_F(SpoilerNames, ARefusedNamesFileLeavesNothingWritten) {
  struct Case {
    std::string file;
    std::string args;
    std::string message;
  };
  write_text(dir.path() / "zq.nes", std::string(131088, '\0'));
  write_text(dir.path() / "typo.json",
             "{\"format\": 1,\n \"locations\": {\"3\": {\"nmae\": \"x\"}}}");
  // The object is 13 bytes long, and 13 + 262132 = 262145, one byte over the limit. Blanks after
  // the object keep it valid JSON, so only the size can be the reason for the refusal.
  write_text(dir.path() / "big.json", "{\"format\": 1}" + std::string(262132, ' '));
  write_text(dir.path() / "twice.json",
             "{\"format\": 1, \"groups\": {\"1\": {\"name\": \"a\"}, \"1\": {\"name\": \"b\"}}}");
  const Case cases[] = {
      {"typo.json", "42 --ips out.ips --names typo.json",
       "zidaza-spoiler: cannot use the names file typo.json: line 2: unknown key \"nmae\" in "
       "\"locations\" \"3\" (an entry takes \"name\" and \"note\").\n"},
      {"big.json", "--poptracker pack --names big.json",
       "zidaza-spoiler: cannot use the names file big.json: the file has 262145 bytes, more than "
       "the "
       "262144 a names file may have.\n"},
      {"twice.json", "42 --json --names twice.json",
       "zidaza-spoiler: cannot use the names file twice.json: line 1: the key \"1\" is given "
       "twice in \"groups\".\n"},
      {"", "42 --names missing.json",
       "zidaza-spoiler: cannot use the names file missing.json: No such file or directory.\n"},
      {"", "42 --names .", "zidaza-spoiler: cannot use the names file .: Is a directory.\n"},
  };
  // The cases share one directory, so anything that a refused run left behind would fail the later
  // cases too. The exact error text also shows that each file was refused for its own reason.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Shown shown = spoiler(dir, c.args);
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.out, "");
    EXPECT_EQ(shown.err, c.message);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.ips"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pack"));
  }
}

TEST_F(SpoilerNames, TheTemplateGoesAlone) {
  // The template is refused beside a seed, beside another option, and beside --names with a file
  // that is itself good.
  for (const char* args :
       {"--names-template 42", "--names-template --csv", "--names-template --names names.json"}) {
    const Shown shown = spoiler(dir, args);
    EXPECT_EQ(shown.status, 1) << args;
    EXPECT_EQ(shown.out, "");
    EXPECT_TRUE(
        shown.err.starts_with("zidaza-spoiler: --names-template prints the template "
                              "alone, and goes with no other word\nusage:"))
        << shown.err;
  }
  // Here --names is the last word, so there is nothing left to take as its file name.
  const Shown shown = spoiler(dir, "42 --names");
  EXPECT_EQ(shown.status, 1);
  EXPECT_TRUE(shown.err.starts_with("zidaza-spoiler: --names needs a file name\n")) << shown.err;
}

}  // namespace
}  // namespace zidaza
