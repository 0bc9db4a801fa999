// The forms of the bulk engine that this processor can run, read from the
// processor's own feature list (/proc/cpuinfo), apart from the bulk
// engine's dispatch, so that the tests can hold the dispatch against it.
#ifndef ZIDAZA_TESTS_SUPPORT_PROCESSOR_FORMS_H
#define ZIDAZA_TESTS_SUPPORT_PROCESSOR_FORMS_H

#include <set>
#include <string>
#include <vector>

namespace zidaza::testing {

// The words of the first "flags" line of /proc/cpuinfo (x86 Linux); empty
// where there is none.
std::set<std::string> cpuinfo_flags();

// Whether a processor with `flags` can run the form `form`: avx512 needs
// avx512f, avx512bw, avx512vl and avx512dq, avx2 needs avx2, sse2 needs
// sse2, portable nothing; an unknown form never runs.
bool form_runs(const std::string& form, const std::set<std::string>& flags);

// The first of `built` (widest first) that a processor with `flags` runs,
// "portable" when none does.
std::string widest_form(const std::vector<std::string>& built, const std::set<std::string>& flags);

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_PROCESSOR_FORMS_H
