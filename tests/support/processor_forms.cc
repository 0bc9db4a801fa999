/*
 * Reads the processor's flags once into a set, then chooses a form by looking names up in whatever
 * set the caller passes, so the choice can also be made for another processor's flags.
 */
#include "support/processor_forms.h"

#include <fstream>
#include <sstream>

namespace zidaza::testing {

std::set<std::string> cpuinfo_flags() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::set<std::string> flags;
  for (std::string line; std::getline(cpuinfo, line);) {
    // "flags\t\t: fpu vme ... avx2 ..."
    if (line.rfind("flags", 0) == 0 && line.find(':') != std::string::npos) {
      std::istringstream words(line.substr(line.find(':') + 1));
      for (std::string word; words >> word;) {
        flags.insert(word);
      }
      // Later processors' lines are not read; the first one stands for them all.
      break;
    }
  }
  return flags;
}

bool form_runs(const std::string& form, const std::set<std::string>& flags) {
  const auto has = [&flags](const char* flag) { return flags.count(flag) != 0; };
  if (form == "avx512") {
    return has("avx512f") && has("avx512bw") && has("avx512vl") && has("avx512dq");
  }
  if (form == "avx2" || form == "sse2") {
    return has(form.c_str());
  }
  return form == "portable";
}

std::string widest_form(const std::vector<std::string>& built, const std::set<std::string>& flags) {
  // The order of the list decides: with both flags present, sse2 listed before avx2 gives sse2.
  for (const std::string& form : built) {
    if (form_runs(form, flags)) {
      return form;
    }
  }
  return "portable";
}

}  // namespace zidaza::testing
