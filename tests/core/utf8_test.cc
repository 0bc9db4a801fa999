#include "core/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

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

// Well-formed sequences as the Unicode standard's table of well-formed byte
// sequences gives them, at both ends of each row of that table, with the
// code point each stands for; what follows the first character is not read.
TEST(ReadUtf8, ReadsEachWellFormedSequenceAsItsCodePoint) {
  struct Case {
    std::string bytes;
    char32_t code;
    std::size_t length;
  };
  const Case cases[] = {
      {std::string(1, '\0'), 0x00, 1},
      {"A", 0x41, 1},
      {"\x7F", 0x7F, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xC3\xA9", 0xE9, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xE0\xBF\xBF", 0xFFF, 3},
      {"\xE1\x80\x80", 0x1000, 3},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xEC\xBF\xBF", 0xCFFF, 3},
      {"\xED\x80\x80", 0xD000, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},
      {"\xEE\x80\x80", 0xE000, 3},
      {"\xEF\xBB\xBF", 0xFEFF, 3},
      {"\xEF\xBF\xBD", 0xFFFD, 3},
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF0\xBF\xBF\xBF", 0x3FFFF, 4},
      {"\xF1\x80\x80\x80", 0x40000, 4},
      {"\xF3\xBF\xBF\xBF", 0xFFFFF, 4},
      {"\xF4\x80\x80\x80", 0x100000, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      // Only the first character is read, whatever follows it.
      {"Az", 0x41, 1},
      {"\xC3\xA9z", 0xE9, 2},
      {"\xC3\xA9\x80", 0xE9, 2},
      {"\xE2\x82\xAC\xFF", 0x20AC, 3},
      {"\xF4\x8F\xBF\xBF\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
  };
  for (const Case& c : cases) {
    const std::optional<Utf8Character> character = read_utf8(c.bytes);
    ASSERT_TRUE(character.has_value()) << std::hex << static_cast<unsigned>(c.code);
    EXPECT_EQ(character->code, c.code) << std::hex << static_cast<unsigned>(c.code);
    EXPECT_EQ(character->length, c.length) << std::hex << static_cast<unsigned>(c.code);
  }
}

// Sequences that are no character by the definition of UTF-8: each is
// refused, whatever its kind of fault.
TEST(ReadUtf8, RefusesEachIllFormedSequence) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"nothing", ""},
      {"a continuation byte alone", "\x80"},
      {"the last continuation byte alone", "\xBF"},
      {"a continuation byte before a character (A)", "\x80\x41"},
      {"an overlong form of U+0000", "\xC0\x80"},
      {"an overlong form of '/'", "\xC0\xAF"},
      {"an overlong form of U+007F", "\xC1\xBF"},
      {"a three-byte form of U+0000", "\xE0\x80\x80"},
      {"a three-byte form of U+07FF", "\xE0\x9F\xBF"},
      {"a four-byte form of U+0000", "\xF0\x80\x80\x80"},
      {"a four-byte form of U+FFFF", "\xF0\x8F\xBF\xBF"},
      {"the first high surrogate", "\xED\xA0\x80"},
      {"the last high surrogate", "\xED\xAF\xBF"},
      {"the first low surrogate", "\xED\xB0\x80"},
      {"the last low surrogate", "\xED\xBF\xBF"},
      {"a pair of surrogates, each in three bytes", "\xED\xA0\xBD\xED\xB8\x80"},
      {"U+110000", "\xF4\x90\x80\x80"},
      {"the largest of four bytes", "\xF7\xBF\xBF\xBF"},
      {"a lead byte past F4", "\xF5\x80\x80\x80"},
      {"a five-byte form", "\xF8\x88\x80\x80\x80"},
      {"a six-byte form", "\xFC\x84\x80\x80\x80\x80"},
      {"FE", "\xFE"},
      {"FF", "\xFF"},
      {"two bytes cut after its first byte", "\xC3"},
      {"three bytes cut after its first byte", "\xE2"},
      {"three bytes cut after two", "\xE2\x82"},
      {"four bytes cut after its first byte", "\xF0"},
      {"four bytes cut after two", "\xF0\x9F"},
      {"four bytes cut after three", "\xF0\x9F\x98"},
      {"two bytes broken by an ASCII byte (A)", "\xC3\x41"},
      {"three bytes broken by an ASCII byte (A)", "\xE2\x82\x41"},
      {"four bytes broken by an ASCII byte (A)", "\xF0\x9F\x98\x41"},
      {"two bytes broken by a lead byte", "\xC3\xC3\xA9"},
      {"three bytes broken by a lead byte", "\xE2\xE2\x82\xAC"},
      {"four bytes broken by a lead byte at the end", "\xF0\x9F\x98\xF0"},
      {"a second byte past the continuations", "\xC2\xC0"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(read_utf8(c.bytes).has_value()) << c.what;
  }
}

// No byte of 80..C1 or F5..FF leads a character, whatever continuation
// bytes follow it.
TEST(ReadUtf8, RefusesEachByteThatLeadsNoCharacter) {
  for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
    if (lead >= 0xC2 && lead <= 0xF4) {
      continue;
    }
    std::string bytes(1, static_cast<char>(lead));
    bytes += "\x80\x80\x80";
    EXPECT_FALSE(read_utf8(bytes).has_value()) << std::hex << lead;
  }
}

// The end of the view given is the end of the text: a character cut by it
// is refused even when the bytes that would complete it lie just past it.
TEST(ReadUtf8, StopsAtTheEndOfTheView) {
  const std::string_view whole = "\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_FALSE(read_utf8(whole.substr(0, 2)).has_value());
  EXPECT_FALSE(read_utf8(whole.substr(3, 3)).has_value());
  ASSERT_TRUE(read_utf8(whole.substr(3)).has_value());
  EXPECT_EQ(read_utf8(whole.substr(3))->code, 0x1F600U);
}

}  // namespace
}  // namespace zidaza::core
