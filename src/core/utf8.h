// UTF-8 both ways: the one encoder, of the names reader and of the page's
// reading of JSON, which both turn JSON's \u escapes into text, and the one
// decoder, of every reader that checks, shows or counts text as UTF-8. What
// a reader then refuses, replaces or counts is its own.
#ifndef ZIDAZA_CORE_UTF8_H
#define ZIDAZA_CORE_UTF8_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zidaza::core {

// Appends `code`, a Unicode scalar value (at most U+10FFFF, no surrogate),
// to `out` as its UTF-8 form of one to four bytes, the shortest.
inline void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code >> 6));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | code >> 12));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | code >> 18));
    out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// One character read from UTF-8: its code point and the bytes its form takes.
struct Utf8Character {
  char32_t code = 0;
  std::size_t length = 0;
};

// The character whose UTF-8 form starts `text`, or none when `text` is empty
// or starts with no well-formed sequence: a byte that leads none (80..C1,
// F5..FF), a sequence cut short by the end or by a byte that does not
// continue it, a longer form of a shorter one, a surrogate (U+D800..U+DFFF)
// or a code point past U+10FFFF. The bounds on the second byte are those of
// the Unicode standard's table of well-formed byte sequences; a refusal says
// nothing about how many bytes are at fault, which is each caller's to rule.
inline std::optional<Utf8Character> read_utf8(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    return Utf8Character{lead, 1};
  }
  std::size_t length = 0;
  char32_t code = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0FU;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07U;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return std::nullopt;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) {
    return std::nullopt;
  }
  code = code << 6 | (byte(1) & 0x3FU);
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) {
      return std::nullopt;
    }
    code = code << 6 | (byte(i) & 0x3FU);
  }
  return Utf8Character{code, length};
}

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_UTF8_H
