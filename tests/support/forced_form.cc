// For the programs whose tests run once per form of the bulk engine (the
// bulk engine's and the census's, with ZIDAZA_BULK_FORM naming the form):
// a GoogleTest environment that each of them links in whole, so that a
// form this processor cannot run shows as skipped, not passed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "bulk/bulk_placement.h"
#include "support/processor_forms.h"

namespace zidaza::bulk {
namespace {

// The status with which a run of a form this processor cannot run ends, which
// ctest takes for a skip (SKIP_RETURN_CODE in tests/CMakeLists.txt).
constexpr int kFormNotHere = 77;

// Run with ZIDAZA_BULK_FORM naming a form, as the census's tests are once per
// form, the program ends before any test with kFormNotHere where this
// processor cannot run that form, so that each shows as skipped, not passed.
// A form that the processor's own feature list allows must run, and a name
// that no form of the build has is a fault of the test's registration: both
// end the program with status 1.
class ForcedFormRuns : public ::testing::Environment {
 public:
  void SetUp() override {
    const FormChoice choice = chosen_form();
    if (choice.form != nullptr) {
      return;
    }
    const char* forced = std::getenv("ZIDAZA_BULK_FORM");
    for (const Form* form : built_forms()) {
      if (forced != nullptr && form->name == forced) {
        if (testing::form_runs(forced, testing::cpuinfo_flags())) {
          std::fprintf(stderr, "%s, though it lists the features that the form needs\n",
                       choice.error.c_str());
          std::exit(1);
        }
        std::fprintf(stderr, "%s: not tested here\n", choice.error.c_str());
        std::exit(kFormNotHere);
      }
    }
    std::fprintf(stderr, "%s\n", choice.error.c_str());
    std::exit(1);
  }
};

[[maybe_unused]] const ::testing::Environment* const kForcedFormRuns =
    ::testing::AddGlobalTestEnvironment(new ForcedFormRuns);

}  // namespace
}  // namespace zidaza::bulk
