#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace zidaza::core {
namespace {

// The bytes of each code point as the Unicode standard's table of UTF-8
// forms gives them, at both ends of each length.
TEST(AppendUtf8, WritesEachLengthUpToItsLastCodePoint) {
  struct Case {
    char32_t code;
    std::string bytes;
  };
  const Case cases[] = {
      {0x00, std::string(1, '\0')},
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xD7FF, "\xED\x9F\xBF"},
      {0xE000, "\xEE\x80\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_utf8(out, c.code);
    EXPECT_EQ(out, c.bytes) << std::hex << static_cast<unsigned>(c.code);
  }
}

TEST(AppendUtf8, AddsToWhatIsThere) {
  std::string out = "x";
  append_utf8(out, 0xE9);
  append_utf8(out, 0x1F600);
  EXPECT_EQ(out, "x\xC3\xA9\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace zidaza::core
