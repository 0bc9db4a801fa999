#include "bulk/bulk_placement.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/glibc_random.h"
#include "engine/placement.h"
#include "support/parsed_json.h"
#include "support/processor_forms.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace zidaza::bulk {
namespace {

using engine::GlibcRandom;
using engine::MoreUpgrades;
using engine::Placement;
using engine::starting_items;

// Keeps every placed seed of a range, and how often each came.
class Collect final : public PlacementSink {
 public:
  Collect(std::uint32_t first, std::uint32_t last)
      : first_(first), placed_(std::uint64_t{last} - first + 1), times_(placed_.size()) {}

  void take(std::span<const PlacedSeed> placed) override {
    for (const PlacedSeed& seed : placed) {
      const std::uint64_t at = std::uint64_t{seed.seed} - first_;
      if (seed.seed < first_ || at >= placed_.size()) {
        ++outside_;
        continue;
      }
      placed_[at] = seed;
      ++times_[at];
    }
  }

  std::uint32_t first_;
  std::vector<PlacedSeed> placed_;
  std::vector<int> times_;
  int outside_ = 0;
};

// Places the range with every usable form and compares each seed with
// randomize_placement.
void expect_bulk_equals_single(std::uint32_t first, std::uint32_t last) {
  const auto forms = usable_forms();
  for (const MoreUpgrades upgrades : {MoreUpgrades::off, MoreUpgrades::on}) {
    std::vector<Collect> collected;
    for (const Form* form : forms) {
      collected.emplace_back(first, last);
      place_seeds(first, last, upgrades, collected.back(), form->unit);
      ASSERT_EQ(collected.back().outside_, 0) << form->name;
    }
    for (std::uint64_t seed = first; seed <= last; ++seed) {
      Placement placement = starting_items;
      GlibcRandom generator(static_cast<std::uint32_t>(seed));
      const std::int32_t attempts = randomize_placement(placement, upgrades, generator);
      for (std::size_t u = 0; u < collected.size(); ++u) {
        const std::size_t at = static_cast<std::size_t>(seed - first);
        const PlacedSeed& bulk = collected[u].placed_[at];
        ASSERT_EQ(collected[u].times_[at], 1) << forms[u]->name << " seed " << seed;
        ASSERT_TRUE(bulk.placement == placement && bulk.attempts == attempts)
            << forms[u]->name << " seed " << seed << " upgrades "
            << (upgrades == MoreUpgrades::on ? "on" : "off") << ": " << bulk.attempts << " vs "
            << attempts << " attempts";
      }
    }
  }
}

// Quick enough for every build, sanitizers included.
TEST(BulkPlacement, SmallRangesEqualSingleRuns) {
  // Fewer seeds than lanes, a single seed, and ranges that end mid-batch.
  expect_bulk_equals_single(1, 1);
  expect_bulk_equals_single(7, 9);
  expect_bulk_equals_single(1, 3001);
  expect_bulk_equals_single(4294967290U, 4294967295U);
}

TEST(BulkPlacement, SeedZeroActsAsOne) {
  Collect zero(0, 0);
  place_seeds(0, 0, MoreUpgrades::off, zero);
  Collect one(1, 1);
  place_seeds(1, 1, MoreUpgrades::off, one);
  EXPECT_EQ(zero.placed_[0].placement, one.placed_[0].placement);
}

// What each form of a build must be: its name and the seeds it places side
// by side, widest first.
struct ExpectedForm {
  VectorUnit unit;
  std::string_view name;
  std::size_t lanes;
};

constexpr ExpectedForm kExpectedForms[] = {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    {VectorUnit::avx512, "avx512", 16},
    {VectorUnit::avx2, "avx2", 8},
    {VectorUnit::sse2, "sse2", 4},
#endif
    {VectorUnit::portable, "portable", 4},
};

TEST(BulkForms, TheBuildHasItsFormsWidestFirst) {
  const auto built = built_forms();
  ASSERT_EQ(built.size(), std::size(kExpectedForms));
  for (std::size_t i = 0; i < built.size(); ++i) {
    EXPECT_EQ(built[i]->unit, kExpectedForms[i].unit);
    EXPECT_EQ(built[i]->name, kExpectedForms[i].name);
    EXPECT_EQ(built[i]->lanes, kExpectedForms[i].lanes) << built[i]->name;
    EXPECT_EQ(&form_of(kExpectedForms[i].unit), built[i]);
  }
  // Every processor runs the portable form, and the list is a walk of the
  // built one.
  const auto usable = usable_forms();
  ASSERT_FALSE(usable.empty());
  EXPECT_EQ(usable.back()->unit, VectorUnit::portable);
  EXPECT_EQ(widest_vector_unit(), usable.front()->unit);
}

// Each usable form, asked to place a range, runs the kernel of its own name
// and lanes, and places every seed of it as a single run does.
TEST(BulkForms, EachFormRunsItsOwnKernel) {
  for (const Form* form : usable_forms()) {
    Collect collected(1000, 1063);
    const KernelRun ran = place_seeds(1000, 1063, MoreUpgrades::on, collected, form->unit);
    EXPECT_EQ(ran.name, form->name);
    EXPECT_EQ(ran.lanes, form->lanes) << form->name;
    const ExpectedForm* expected = nullptr;
    for (const ExpectedForm& e : kExpectedForms) {
      expected = e.unit == form->unit ? &e : expected;
    }
    ASSERT_NE(expected, nullptr) << form->name;
    EXPECT_EQ(ran.name, expected->name);
    EXPECT_EQ(ran.lanes, expected->lanes) << form->name;
    for (std::size_t at = 0; at < collected.placed_.size(); ++at) {
      ASSERT_EQ(collected.times_[at], 1) << form->name;
      EXPECT_EQ(collected.placed_[at].placement,
                engine::placement_for_seed(static_cast<std::uint32_t>(1000 + at), MoreUpgrades::on))
          << form->name << " seed " << 1000 + at;
    }
  }
}

TEST(BulkForms, ChoiceByName) {
  const std::vector<const Form*> all(built_forms().begin(), built_forms().end());
  // A processor that runs the portable form only.
  const std::vector<const Form*> portable_only = {&form_of(VectorUnit::portable)};
  std::string built_names;
  for (const Form* form : all) {
    built_names += (built_names.empty() ? "" : ", ") + std::string(form->name);
  }
  struct Case {
    std::string forced;
    std::vector<const Form*> usable;
    std::optional<VectorUnit> chosen;
    std::string error;
  };
  std::vector<Case> cases = {
      {"", all, all.front()->unit, ""},
      {"", portable_only, VectorUnit::portable, ""},
      {"portable", all, VectorUnit::portable, ""},
      {"avx", all, std::nullopt,
       "ZIDAZA_BULK_FORM=avx: no such form of the bulk engine; the forms are " + built_names},
      {"AVX2", all, std::nullopt,
       "ZIDAZA_BULK_FORM=AVX2: no such form of the bulk engine; the forms are " + built_names},
  };
  for (const Form* form : all) {
    cases.push_back({std::string(form->name), all, form->unit, ""});
    if (form->unit != VectorUnit::portable) {
      cases.push_back({std::string(form->name), portable_only, std::nullopt,
                       "ZIDAZA_BULK_FORM=" + std::string(form->name) +
                           ": this processor cannot run that form of the bulk engine; it can run "
                           "portable"});
    }
  }
  for (const Case& c : cases) {
    const FormChoice choice = choose_form(c.forced, c.usable);
    EXPECT_EQ(choice.error, c.error) << '"' << c.forced << '"';
    if (c.chosen) {
      ASSERT_NE(choice.form, nullptr) << c.forced;
      EXPECT_EQ(choice.form->unit, *c.chosen) << c.forced;
    } else {
      EXPECT_EQ(choice.form, nullptr) << c.forced;
    }
  }
}

// chosen_form reads the variable from the environment, unset as empty.
TEST(BulkForms, ChosenFromTheEnvironment) {
  const char* before = std::getenv("ZIDAZA_BULK_FORM");
  const std::optional<std::string> saved =
      before == nullptr ? std::nullopt : std::optional<std::string>(before);
  ASSERT_EQ(setenv("ZIDAZA_BULK_FORM", "portable", 1), 0);
  const FormChoice portable = chosen_form();
  ASSERT_EQ(unsetenv("ZIDAZA_BULK_FORM"), 0);
  const FormChoice unset = chosen_form();
  ASSERT_EQ(setenv("ZIDAZA_BULK_FORM", "none", 1), 0);
  const FormChoice none = chosen_form();
  if (saved) {
    setenv("ZIDAZA_BULK_FORM", saved->c_str(), 1);
  } else {
    unsetenv("ZIDAZA_BULK_FORM");
  }
  ASSERT_NE(portable.form, nullptr);
  EXPECT_EQ(portable.form->unit, VectorUnit::portable);
  ASSERT_NE(unset.form, nullptr);
  EXPECT_EQ(unset.form, usable_forms().front());
  EXPECT_EQ(none.form, nullptr);
  EXPECT_NE(none.error.find("ZIDAZA_BULK_FORM=none: no such form"), std::string::npos);
}

// The census command run by the shell in `dir`, with `forced` as
// ZIDAZA_BULK_FORM (unset when empty).
testing::Shown census_with_form(const testing::TempDir& dir, const std::string& forced,
                                const std::string& args) {
  const std::string form =
      forced.empty() ? "unset ZIDAZA_BULK_FORM; " : "ZIDAZA_BULK_FORM='" + forced + "' ";
  return testing::run_in_shell(dir.path(), form + "'" + ZIDAZA_CENSUS_EXE + "' " + args);
}

// The names of the build's forms, widest first.
std::vector<std::string> built_names() {
  std::vector<std::string> names;
  for (const Form* form : built_forms()) {
    names.emplace_back(form->name);
  }
  return names;
}

// The forms this processor runs are those that its own feature list allows
// (read from /proc/cpuinfo, apart from the dispatch), and the one chosen
// when none is forced is the widest of them.
TEST(BulkForms, UsableAreThoseTheProcessorListsAndTheWidestIsChosen) {
  const std::set<std::string> flags = testing::cpuinfo_flags();
  if (flags.empty() && built_forms().size() > 1) {
    GTEST_SKIP() << "no flags in /proc/cpuinfo to read the processor's features from";
  }
  std::vector<std::string> usable;
  for (const Form* form : usable_forms()) {
    usable.emplace_back(form->name);
  }
  std::vector<std::string> listed;
  for (const std::string& name : built_names()) {
    if (testing::form_runs(name, flags)) {
      listed.push_back(name);
    }
  }
  EXPECT_EQ(usable, listed);
  const std::string widest = testing::widest_form(built_names(), flags);
  EXPECT_EQ(choose_form("", usable_forms()).form->name, widest);
  // The command, with the variable unset: its kernel says which it is.
  testing::TempDir dir;
  const testing::Shown census = census_with_form(dir, "", "--range 1 100 --upgrades on");
  ASSERT_EQ(census.status, 0) << census.err;
  EXPECT_NE(census.out.find(", placed by the bulk engine's form: " + widest + "\n"),
            std::string::npos)
      << census.out;
  const testing::Shown list = census_with_form(dir, "", "--range 1 100 --list 1");
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_TRUE(list.out.ends_with("\nPlaced by the bulk engine's " + widest + " form.\n"))
      << list.out;
}

// The census runs with every form it can and gives the same figures, naming
// the form whose kernel ran; so does --list. A form it cannot run, or a name
// of none, is refused before any file is opened. A merge places no seed and
// does not look at the variable.
TEST(BulkForms, CensusRunsEachFormAndRefusesOthers) {
  testing::TempDir dir;
  const std::string args = "--range 1 2000 --upgrades both --json figures.json";
  ASSERT_EQ(census_with_form(dir, "", args).status, 0);
  const std::string widest = testing::slurp(dir.path() / "figures.json");
  ASSERT_NE(widest, "");
  // The figures of a form: the same, but for the form named.
  const auto named = [&widest](const std::string& form) {
    testing::Json document = testing::parsed_json(widest);
    EXPECT_EQ(document["runs"].size(), 2U) << widest;
    for (testing::Json& run : document["runs"]) {
      EXPECT_EQ(run["forms"], testing::Json::array({usable_forms().front()->name})) << run;
      run["forms"] = testing::Json::array({form});
    }
    return document;
  };
  for (const Form* form : usable_forms()) {
    const std::string name(form->name);
    std::filesystem::remove(dir.path() / "figures.json");
    const testing::Shown shown = census_with_form(dir, name, args);
    EXPECT_EQ(shown.status, 0) << name << ": " << shown.err;
    EXPECT_TRUE(testing::parsed_json(testing::slurp(dir.path() / "figures.json")) == named(name))
        << name;
    EXPECT_NE(shown.out.find("more_upgrades on, placed by the bulk engine's form: " + name + "\n"),
              std::string::npos)
        << shown.out;
    const testing::Shown list = census_with_form(dir, name, "--range 1 100 --list 3 --where 0@g1");
    EXPECT_EQ(list.status, 0) << name << ": " << list.err;
    EXPECT_TRUE(list.out.ends_with("\nPlaced by the bulk engine's " + name + " form.\n"))
        << list.out;
  }
  std::filesystem::rename(dir.path() / "figures.json", dir.path() / "kept.json");

  std::string built_names;
  for (const Form* form : built_forms()) {
    built_names += (built_names.empty() ? "" : ", ") + std::string(form->name);
  }
  std::string usable_names;
  for (const Form* form : usable_forms()) {
    usable_names += (usable_names.empty() ? "" : ", ") + std::string(form->name);
  }
  // Each name refused, with the message that says why.
  std::vector<std::pair<std::string, std::string>> refused;
  for (const char* forced : {"bogus", "AVX512", " avx2"}) {
    refused.emplace_back(forced, "zidaza-census: ZIDAZA_BULK_FORM=" + std::string(forced) +
                                     ": no such form of the bulk engine; the forms are " +
                                     built_names + "\n");
  }
  for (const Form* form : built_forms()) {
    bool usable = false;
    for (const Form* runs : usable_forms()) {
      usable = usable || runs == form;
    }
    if (!usable) {
      refused.emplace_back(form->name,
                           "zidaza-census: ZIDAZA_BULK_FORM=" + std::string(form->name) +
                               ": this processor cannot run that form of the bulk "
                               "engine; it can run " +
                               usable_names + "\n");
    }
  }
  for (const auto& [forced, message] : refused) {
    // The census and --list alike.
    for (const std::string& command : {args, std::string("--range 1 100 --list 2")}) {
      const testing::Shown shown = census_with_form(dir, forced, command);
      EXPECT_EQ(shown.status, 1) << forced << " " << command;
      EXPECT_EQ(shown.out, "") << forced << " " << command;
      EXPECT_EQ(shown.err, message) << command;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "figures.json")) << forced;
  }
  EXPECT_EQ(testing::list_dir(dir.path()),
            (std::vector<std::string>{"err.txt", "kept.json", "out.txt"}));
  const testing::Shown merged =
      census_with_form(dir, "bogus", "--merge kept.json --json merged.json");
  EXPECT_EQ(merged.status, 0) << merged.err;
  // The figures of the last form run, which kept.json holds, as they were.
  EXPECT_TRUE(testing::parsed_json(testing::slurp(dir.path() / "merged.json")) ==
              named(std::string(usable_forms().back()->name)));
}

// The exhaustive slices: every seed, both settings, every usable unit. They
// carry the label "exhaustive"; the sanitizer preset leaves them out.
class ExhaustiveSlice : public ::testing::TestWithParam<std::pair<std::uint32_t, std::uint32_t>> {};

TEST_P(ExhaustiveSlice, EverySeedEqualsItsSingleRun) {
  expect_bulk_equals_single(GetParam().first, GetParam().second);
}

// 1 to 10^6 in four parts, so that ctest runs them side by side.
INSTANTIATE_TEST_SUITE_P(
    Slices, ExhaustiveSlice,
    ::testing::Values(std::pair{1U, 250000U}, std::pair{250001U, 500000U},
                      std::pair{500001U, 750000U}, std::pair{750001U, 1000000U},
                      // Around 2^31, where the seed turns negative as a signed word.
                      std::pair{2147483648U - 125000U, 2147483647U + 125000U},
                      // The end of the seed space.
                      std::pair{4294967295U - 249999U, 4294967295U}));

}  // namespace
}  // namespace zidaza::bulk
