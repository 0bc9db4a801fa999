// Reads arbitrary bytes as a seed argument and compares the result with an
// independent reading of the same rules through the C library's strtoull,
// whose 64 bits hold every 32-bit magnitude. Also checks that the seed's
// shown form reads back as the same seed and names the output after it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/seed.h"
#include "reference_seed.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& text, std::uint32_t got,
                       std::uint32_t want) {
  std::fprintf(stderr, "%s: text of %zu bytes, got %u, want %u\n", what, text.size(), got, want);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The whole input, NULs included: parse_seed must stop at the first one,
  // as a C string does.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::uint32_t want = zidaza::fuzz::reference_seed(bytes.c_str());

  const std::uint32_t got = zidaza::core::parse_seed(bytes);
  if (got != want) {
    fail("parse_seed differs from strtoull's reading", bytes, got, want);
  }
  const std::uint32_t got_c = zidaza::core::parse_seed(bytes.c_str());
  if (got_c != want) {
    fail("parse_seed of the C string differs", bytes, got_c, want);
  }

  // The seed line's signed form, given back as an argument, is the same seed.
  const std::int32_t shown = zidaza::core::signed_seed(got);
  const std::string shown_text = std::to_string(shown);
  const std::uint32_t again = zidaza::core::parse_seed(shown_text);
  if (again != got) {
    fail("the shown seed does not read back", shown_text, again, got);
  }
  if (static_cast<std::int64_t>(shown) !=
      static_cast<std::int64_t>(got) - (got >= 0x80000000U ? 0x100000000LL : 0)) {
    fail("signed_seed is no two's complement reading", bytes, static_cast<std::uint32_t>(shown),
         got);
  }
  const std::string name = "zqr" + shown_text + ".nes";
  if (name != zidaza::core::seed_output_name(got)) {
    fail("seed_output_name differs from zqr<shown>.nes", name, got, got);
  }
  return 0;
}
