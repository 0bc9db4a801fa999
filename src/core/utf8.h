// Writing a character as UTF-8: the one encoder of the names reader and of
// the page's reading of JSON, which both turn JSON's \u escapes into text.
#ifndef ZIDAZA_CORE_UTF8_H
#define ZIDAZA_CORE_UTF8_H

#include <string>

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

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_UTF8_H
