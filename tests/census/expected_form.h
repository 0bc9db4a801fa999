// The form of the bulk engine that a census run by these tests must say it
// ran, known apart from the dispatch: the one ZIDAZA_BULK_FORM forces (the
// test environment skips a run of a form this processor cannot run), else
// the widest of the build's forms that the processor's own feature list
// allows. Header-only.
#ifndef ZIDAZA_TESTS_CENSUS_EXPECTED_FORM_H
#define ZIDAZA_TESTS_CENSUS_EXPECTED_FORM_H

#include <cstdlib>
#include <string>
#include <vector>

#include "bulk/bulk_placement.h"
#include "support/processor_forms.h"

namespace zidaza::census {

inline std::string expected_form() {
  const char* forced = std::getenv("ZIDAZA_BULK_FORM");
  if (forced != nullptr && *forced != '\0') {
    return forced;
  }
  std::vector<std::string> built;
  for (const bulk::Form* form : bulk::built_forms()) {
    built.emplace_back(form->name);
  }
  return testing::widest_form(built, testing::cpuinfo_flags());
}

}  // namespace zidaza::census

#endif  // ZIDAZA_TESTS_CENSUS_EXPECTED_FORM_H
