// zidaza-spoiler --json, run as a user runs it, read with a JSON library and
// checked against the pinned placements, the location table and the rules
// read literally.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>

#include "engine/location_table.h"
#include "engine/placement.h"
#include "support/literal_rules.h"
#include "support/pinned_placements.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace zidaza {
namespace {

using Json = nlohmann::json;
using testing::Shown;
using testing::slurp;

// The program's path is quoted but `args` reaches the shell as it stands, so a test can pass an
// empty argument as '' or build raw bytes with $(printf ...). A caller must do its own quoting.
Shown spoiler(const testing::TempDir& dir, const std::string& args) {
  return testing::run_in_shell(dir.path(), "'" ZIDAZA_SPOILER_EXE "' " + args);
}

// Eight digits and the terminating zero fill the buffer exactly. Leading zeros are kept, so 42
// gives "0000002A".
std::string hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// The 32-bit FNV-1a hash of the codes, as the check code is defined.
std::string expected_check_code(const engine::Placement& placement) {
  std::uint32_t hash = 2166136261U;
  for (const engine::ItemCode code : placement) {
    // The XOR comes before the multiplication, which is what sets FNV-1a apart from FNV-1. The
    // unsigned product wraps modulo 2^32, as the hash requires. Codes go in by location order, so
    // the order counts as well as the items.
    hash = (hash ^ code) * 16777619U;
  }
  return hex8(hash);
}

// Checks the layout's part of `document` against `placement`: the cells of
// every location and the playthrough, sphere by sphere, as the rules read
// literally give them.
void expect_layout(const Json& document, const engine::Placement& placement,
                   const std::string& what) {
  // Several tests share this helper, so the trace names the case in each failure message. The
  // ASSERT lines below leave only this function; the calling test goes on.
  SCOPED_TRACE(what);
  EXPECT_EQ(document.at("format"), 1);
  EXPECT_EQ(document.at("check_code"), expected_check_code(placement));
  const testing::LiteralPlaythrough literal = testing::literal_playthrough(placement);
  EXPECT_EQ(document.at("num_spheres"), literal.num_spheres);

  const Json& locations = document.at("locations");
  ASSERT_EQ(locations.size(), std::size_t{engine::NUM_LOCATIONS});
  for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
    const Json& row = locations[loc];
    EXPECT_EQ(row.at("index"), loc);
    EXPECT_EQ(row.at("offset"), engine::rom_offset[loc]);
    char hex[16];
    // The hex text is upper case and not padded, so offsets differ in length, as in 0x6446 and
    // 0x1624C.
    std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(engine::rom_offset[loc]));
    EXPECT_EQ(row.at("offset_hex"), hex);
    // The groups are runs of consecutive locations: 0 to 8, 9 to 25, 26 to 30, and 31 to the end.
    // Location 13 is thus in group 2 and location 30 in group 3.
    EXPECT_EQ(row.at("group"), loc < 9 ? 1 : loc < 26 ? 2 : loc < 31 ? 3 : 4) << loc;
    EXPECT_EQ(row.at("code"), placement[loc]);
    const engine::ItemCode code = placement[loc];
    // Code 9 counts as a missile here although it can also be a requirement; only 0, 1 and 7 are
    // marked as keys.
    const char* kind = code == 9 ? "missile" : code == 0 || code == 1 || code == 7 ? "key" : "none";
    EXPECT_EQ(row.at("kind"), kind) << loc;
    // Both start as empty arrays, not null, because the comparison below tells [] from null. Slots
    // holding NO_ITEM are left out, so the arrays carry only real codes, in slot order.
    Json required = Json::array();
    Json instead = Json::array();
    for (std::size_t k = 0; k < engine::REQ_SLOTS; ++k) {
      if (engine::req[loc][k] != engine::NO_ITEM) {
        required.push_back(engine::req[loc][k]);
      }
      if (engine::alt_req[loc][k] != engine::NO_ITEM) {
        instead.push_back(engine::alt_req[loc][k]);
      }
    }
    EXPECT_EQ(row.at("requires"), required) << loc;
    // A location without an alternative shows null here, while one without any requirement shows
    // [] in "requires". Location 13, which the table prints as "0 7 9 or 0 1", gives [0,7,9] and
    // [0,1].
    EXPECT_EQ(row.at("requires_instead"), instead.empty() ? Json(nullptr) : instead) << loc;
    // A negative sphere marks a location that is never reached, and the document shows it as null.
    EXPECT_EQ(row.at("sphere"), literal.sphere[loc] < 0 ? Json(nullptr) : Json(literal.sphere[loc]))
        << loc;
  }

  // Each key item is new in the first sphere that reaches a copy, at every
  // copy in that sphere.
  const Json& playthrough = document.at("playthrough");
  const Json& spheres = playthrough.at("spheres");
  // This has to stop the function on a mismatch, since the loop below indexes `spheres` up to
  // num_spheres.
  ASSERT_EQ(spheres.size(), static_cast<std::size_t>(literal.num_spheres));
  Json missing = Json::array();
  std::int32_t never = 0;
  for (const std::int32_t sphere : literal.sphere) {
    never += sphere < 0 ? 1 : 0;
  }
  for (std::int32_t s = 0; s < literal.num_spheres; ++s) {
    const Json& sphere = spheres[static_cast<std::size_t>(s)];
    EXPECT_EQ(sphere.at("sphere"), s);
    std::int32_t in_sphere = 0;
    for (const std::int32_t at : literal.sphere) {
      in_sphere += at == s ? 1 : 0;
    }
    EXPECT_EQ(sphere.at("locations"), in_sphere);
    Json expected_new = Json::array();
    // JSON arrays compare in order, so the new items must be listed in the order of key_items, and
    // the copies of each by rising location.
    for (const engine::ItemCode key : engine::key_items) {
      std::int32_t first = -1;
      Json at = Json::array();
      for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
        // Finds the lowest sphere holding a copy of the key, passing over unreached ones. With
        // copies in spheres 2, 1 and 2, `first` goes from -1 to 2 and then to 1.
        if (placement[loc] == key && literal.sphere[loc] >= 0 &&
            (first < 0 || literal.sphere[loc] < first)) {
          first = literal.sphere[loc];
        }
      }
      for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
        if (placement[loc] == key && literal.sphere[loc] == s) {
          at.push_back(loc);
        }
      }
      // A key with no reachable copy keeps -1 and so matches no sphere. In the example above,
      // sphere 1 lists its single copy, and sphere 2 lists nothing although `at` holds two.
      if (first == s) {
        expected_new.push_back({{"code", key}, {"at", at}});
      }
    }
    EXPECT_EQ(sphere.at("new_key_items"), expected_new) << "sphere " << s;
  }
  // Only key items decide whether the playthrough is complete. Locations may stay unreached, and
  // be counted in `never`, while `missing` is empty.
  for (const engine::ItemCode key : engine::key_items) {
    bool collected = false;
    for (const engine::ItemCode held : literal.collected) {
      collected = collected || held == key;
    }
    if (!collected) {
      missing.push_back(key);
    }
  }
  EXPECT_EQ(playthrough.at("complete"), missing.empty());
  EXPECT_EQ(playthrough.at("missing_key_items"), missing);
  EXPECT_EQ(playthrough.at("never_reached"), never);
  // One line of text is expected for each sphere, and one more when key items are missing: four
  // spheres give 4 lines or 5.
  EXPECT_EQ(playthrough.at("lines").size(),
            static_cast<std::size_t>(literal.num_spheres) + (missing.empty() ? 0 : 1));
}

TEST(SpoilerJson, PinnedSeedsAgreeWithTheLiteralRules) {
  testing::TempDir dir;
  for (const testing::PinnedPlacement& pinned : testing::kPinnedPlacements) {
    const bool upgrades = pinned.more_upgrades == engine::MoreUpgrades::on;
    const std::string seed = std::to_string(pinned.seed);
    const Shown shown = spoiler(dir, seed + (upgrades ? " u" : "") + " --json");
    ASSERT_EQ(shown.status, 0) << shown.err;
    // With the last argument false, malformed text gives a discarded value instead of an
    // exception, so the check below can print the output.
    const Json document = Json::parse(shown.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << shown.out;
    expect_layout(document, pinned.placement, seed + (upgrades ? " u" : ""));
    EXPECT_EQ(document.at("source"), "seed");
    EXPECT_EQ(document.at("seed").at("given"), seed);
    EXPECT_EQ(document.at("seed").at("value"), pinned.seed);
    // The same 32 bits read as signed: a seed above 2147483647 turns negative, and 4294967295
    // becomes -1. The race line uses this signed form too.
    EXPECT_EQ(document.at("seed").at("signed"), static_cast<std::int32_t>(pinned.seed));
    EXPECT_EQ(document.at("options").at("more_upgrades"), upgrades);
    EXPECT_EQ(document.at("race_line"),
              "zidaza " + std::to_string(static_cast<std::int32_t>(pinned.seed)) +
                  (upgrades ? " u" : "") + ", check code " + expected_check_code(pinned.placement));
    EXPECT_EQ(document.at("image"), nullptr);
    // The notes go to standard error, so that standard output is the
    // document alone.
    EXPECT_NE(shown.err.find("Your seed number is: "), std::string::npos);
  }
}

TEST(SpoilerJson, SeedAsGivenAndAsThirtyTwoBits) {
  testing::TempDir dir;
  struct Case {
    const char* args;
    Json given;
    std::uint32_t value;
    bool save_seed;
    const char* output_name;
  };
  // "-1" wraps to 4294967295. "007x" is read as 7 but stays as typed in "given", and with `s` the
  // value read, not the text, goes into the output name. Of two seeds, the last one counts.
  const Case cases[] = {
      {"-1 --json", "-1", 4294967295U, false, "zqr.nes"},
      {"s 007x --json", "007x", 7, true, "zqr7.nes"},
      {"--json 5 p 9", "9", 9, false, "zqr.nes"},
  };
  for (const Case& c : cases) {
    const Shown shown = spoiler(dir, c.args);
    ASSERT_EQ(shown.status, 0) << c.args << shown.err;
    const Json document = Json::parse(shown.out);
    EXPECT_EQ(document.at("seed").at("given"), c.given) << c.args;
    EXPECT_EQ(document.at("seed").at("from"), "argument") << c.args;
    EXPECT_EQ(document.at("seed").at("value"), c.value) << c.args;
    EXPECT_EQ(document.at("seed").at("signed"), static_cast<std::int32_t>(c.value)) << c.args;
    EXPECT_EQ(document.at("options").at("save_seed"), c.save_seed) << c.args;
    EXPECT_EQ(document.at("output_name"), c.output_name) << c.args;
    // None of these cases has the word `u`, so the layout expected is the one without more
    // upgrades.
    expect_layout(document, engine::placement_for_seed(c.value, engine::MoreUpgrades::off), c.args);
  }
  // With no seed, the clock's seed is taken and none was given; an empty
  // argument is given, and read as 0, which takes the clock's seed too.
  for (const auto& [args, given] : {std::pair<const char*, Json>{"--json", nullptr},
                                    std::pair<const char*, Json>{"'' --json", ""},
                                    std::pair<const char*, Json>{"s '' --json", ""}}) {
    const Shown clock = spoiler(dir, args);
    ASSERT_EQ(clock.status, 0) << args << clock.err;
    const Json document = Json::parse(clock.out);
    EXPECT_EQ(document.at("seed").at("given"), given) << args;
    // The clock's value differs from run to run, so only the seed's origin is checked, not its
    // value or layout.
    EXPECT_EQ(document.at("seed").at("from"), "fallback") << args;
  }
}

// Each option field follows its own words alone, whatever the others say.
TEST(SpoilerJson, EachOptionFollowsItsOwnWords) {
  testing::TempDir dir;
  struct Case {
    const char* words;
    bool more_upgrades;
    bool save_seed;
    bool pretend;
  };
  // Covers short and long words, words before and after the seed, and pairs as well as all three
  // together, so a word that disturbs another's field shows up.
  const Case cases[] = {
      {"42", false, false, false},
      {"42 u", true, false, false},
      {"42 s", false, true, false},
      {"42 p", false, false, true},
      {"more_upgrades 42", true, false, false},
      {"save_seed 42", false, true, false},
      {"pretend 42", false, false, true},
      {"42 s p", false, true, true},
      {"42 u p", true, false, true},
      {"42 u s", true, true, false},
      {"p s u 42", true, true, true},
  };
  for (const Case& c : cases) {
    const Shown shown = spoiler(dir, std::string(c.words) + " --json");
    ASSERT_EQ(shown.status, 0) << c.words << shown.err;
    // This must be a copy: the parsed document is a temporary, and a reference into it would
    // dangle after this line.
    const Json options = Json::parse(shown.out).at("options");
    // Fails when a fourth option is added, so that a new field cannot go untested here unnoticed.
    EXPECT_EQ(options.size(), 3U) << c.words;
    EXPECT_EQ(options.at("more_upgrades"), c.more_upgrades) << c.words;
    EXPECT_EQ(options.at("save_seed"), c.save_seed) << c.words;
    EXPECT_EQ(options.at("pretend"), c.pretend) << c.words;
  }
}

// Bytes that are not UTF-8, in a seed argument or an image's name, still
// give a JSON document (which the library's parser, checking UTF-8, reads),
// each such byte shown as U+FFFD.
TEST(SpoilerJson, BytesThatAreNotUtf8StillGiveJson) {
  testing::TempDir dir;
  // U+FFFD written out as its three UTF-8 bytes.
  const std::string mark = "\xEF\xBF\xBD";
  const std::string latin1_name = "caf\xE9.nes";
  // The image must exist under the very name the third case builds: octal 351 in the shell is the
  // byte 0xE9 here.
  testing::write_file(dir / latin1_name, testing::make_image(131088));
  struct Case {
    const char* what;
    std::string args;
    const char* field;
    std::string shown;
  };
  // The shell's printf makes the bytes from octal escapes: 377 is 0xFF, and 342 200 are the first
  // two bytes of a three-byte sequence. That cut sequence must give two marks, one for each byte,
  // not one for the whole.
  const Case cases[] = {
      {"seed 42 and the byte 0xFF", R"sh("$(printf '42\377')" --json)sh", "given", "42" + mark},
      {"seed 7 and a cut sequence", R"sh("$(printf '7\342\200')" --json)sh", "given",
       "7" + mark + mark},
      {"an image of a Latin-1 name", R"sh(--image "$(printf 'caf\351.nes')" --json)sh", "image",
       "caf" + mark + ".nes"},
  };
  for (const Case& c : cases) {
    const Shown shown = spoiler(dir, c.args);
    ASSERT_EQ(shown.status, 0) << c.what << shown.err;
    const Json document = Json::parse(shown.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << c.what << ": not JSON: " << shown.out;
    const Json& field =
        std::string(c.field) == "given" ? document.at("seed").at("given") : document.at("image");
    EXPECT_EQ(field, c.shown) << c.what;
  }
}

// Each option word switches its own field on, and only that one.
TEST(SpoilerJson, EachOptionIsItsOwnField) {
  testing::TempDir dir;
  struct Case {
    const char* args;
    bool more_upgrades;
    bool save_seed;
    bool pretend;
  };
  const Case cases[] = {
      {"42 --json", false, false, false},
      {"42 u --json", true, false, false},
      {"more_upgrades 42 --json", true, false, false},
      {"42 s --json", false, true, false},
      {"save_seed 42 --json", false, true, false},
      {"42 p --json", false, false, true},
      {"pretend 42 --json", false, false, true},
  };
  for (const Case& c : cases) {
    const Shown shown = spoiler(dir, c.args);
    ASSERT_EQ(shown.status, 0) << c.args << shown.err;
    const Json document = Json::parse(shown.out);
    // A reference is enough here, since `document` outlives it.
    const Json& options = document.at("options");
    EXPECT_EQ(options.at("more_upgrades"), c.more_upgrades) << c.args;
    EXPECT_EQ(options.at("save_seed"), c.save_seed) << c.args;
    EXPECT_EQ(options.at("pretend"), c.pretend) << c.args;
  }
}

TEST(SpoilerJson, LayoutOfAnImageThatCannotBeCompleted) {
  testing::TempDir dir;
  // Key item 1 stands only where 1 itself is needed.
  engine::Placement placement{};
  // Code 8 is neither a missile nor a key, so only the four locations set below can matter to
  // progress. Location 1 needs nothing and gives 9, which opens location 3 and its 0.
  placement.fill(8);
  placement[1] = 9;
  placement[3] = 0;
  placement[4] = 7;
  placement[5] = 1;
  testing::Bytes image = testing::make_image(131088);
  // Every location is written, so no byte that make_image left at these offsets can end up in the
  // layout.
  for (std::size_t loc = 0; loc < engine::NUM_LOCATIONS; ++loc) {
    image[static_cast<std::size_t>(engine::rom_offset[loc])] = placement[loc];
  }
  testing::write_file(dir / "sent.nes", image);
  const Shown shown = spoiler(dir, "--image sent.nes --json");
  ASSERT_EQ(shown.status, 0) << shown.err;
  const Json document = Json::parse(shown.out);
  expect_layout(document, placement, "image");
  EXPECT_EQ(document.at("source"), "image");
  EXPECT_EQ(document.at("image"), "sent.nes");
  // An image holds the placement but not how it was made, so seed and options are null as a whole,
  // not objects with empty fields.
  EXPECT_EQ(document.at("seed"), nullptr);
  EXPECT_EQ(document.at("options"), nullptr);
  EXPECT_EQ(document.at("playthrough").at("missing_key_items"), Json::array({1}));
}

TEST(SpoilerJson, GoesWithNoOtherForm) {
  testing::TempDir dir;
  // --json is tried with each of the other two forms, once before and once after. Standard output
  // must stay empty, so a reader of it never takes a refused run for a document.
  for (const char* args : {"42 --json --csv", "42 --check-code --json"}) {
    const Shown shown = spoiler(dir, args);
    EXPECT_EQ(shown.status, 1) << args;
    EXPECT_EQ(shown.out, "") << args;
    EXPECT_NE(shown.err.find("choose one of --csv, --json and --check-code"), std::string::npos)
        << shown.err;
  }
}

}  // namespace
}  // namespace zidaza
