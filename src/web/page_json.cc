/*
 * Reads JSON by recursive descent: one cursor moves forward through the text, and each kind of
 * value has its own function, chosen by the value's first character. A function that returns false
 * ends the whole reading, and what was filled in by then is dropped, so a caller gets a complete
 * value or none. Blanks are skipped between tokens but not inside words, numbers or strings. The
 * text itself is not copied by the reader, but the values it gives own their strings.
 */
#include "web/page_json.h"

#include <cstdint>
#include <cstdlib>

#include "core/utf8.h"

namespace zidaza::web {
namespace {

// Bounds the recursion, and with it the stack that a deeply nested text can use. The outermost
// array is at depth 0, so the 32nd is still read and the 33rd is refused.
constexpr int kMaxDepth = 32;

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  std::optional<JsonValue> whole() {
    JsonValue value;
    if (!read_value(value, 0)) {
      return std::nullopt;
    }
    skip_blanks();
    // Anything left after the value makes the text invalid: "1 2" and "truex" are refused here.
    if (at_ != text_.size()) {
      return std::nullopt;
    }
    return value;
  }

 private:
  void skip_blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool take(char c) {
    skip_blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  // Unlike take, skips no blanks first, since read_number uses it within a number, where "- 1"
  // must fail.
  bool take_word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) {
      return false;
    }
    at_ += word.size();
    return true;
  }

  bool read_value(JsonValue& value, int depth) {
    skip_blanks();
    if (at_ >= text_.size()) {
      return false;
    }
    const char c = text_[at_];
    if (c == '{' || c == '[') {
      return depth < kMaxDepth && (c == '{' ? read_object(value, depth) : read_array(value, depth));
    }
    if (c == '"') {
      value.kind = JsonValue::Kind::string;
      return read_string(value.text);
    }
    if (take_word("true") || take_word("false")) {
      value.kind = JsonValue::Kind::boolean;
      // `c` is still the first character of the word, so it tells which of the two was taken.
      value.boolean = c == 't';
      return true;
    }
    if (take_word("null")) {
      value.kind = JsonValue::Kind::null;
      return true;
    }
    // Whatever is left must be a number; a stray character fails there for want of a digit.
    return read_number(value);
  }

  bool read_object(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::object;
    // Steps over the brace that read_value has seen but not taken.
    ++at_;
    if (take('}')) {
      return true;
    }
    do {
      skip_blanks();
      std::string key;
      JsonValue item;
      // A key must follow each comma, so {"a":1,} is refused. The blanks were skipped above
      // because read_string expects to stand on the quote.
      if (at_ >= text_.size() || text_[at_] != '"' || !read_string(key) || !take(':') ||
          !read_value(item, depth + 1)) {
        return false;
      }
      // Both lists grow together once the member is read in full, which keeps keys[i] the name of
      // items[i]. A key written twice stays in both.
      value.keys.push_back(std::move(key));
      value.items.push_back(std::move(item));
    } while (take(','));
    return take('}');
  }

  bool read_array(JsonValue& value, int depth) {
    value.kind = JsonValue::Kind::array;
    ++at_;
    if (take(']')) {
      return true;
    }
    do {
      JsonValue item;
      // After a comma a value must follow: in [1,] the "]" is no value, and the reading fails.
      if (!read_value(item, depth + 1)) {
        return false;
      }
      value.items.push_back(std::move(item));
    } while (take(','));
    return take(']');
  }

  // Four hexadecimal digits after "\u".
  bool read_hex4(std::uint32_t& code) {
    // Checked for all four digits at once, so the loop can read without testing for the end.
    if (at_ + 4 > text_.size()) {
      return false;
    }
    code = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text_[at_++];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) {
        return false;
      }
      code = code * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
  }

  bool read_escape(std::string& out) {
    if (at_ >= text_.size()) {
      return false;
    }
    const char c = text_[at_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out.push_back(c);
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    std::uint32_t code = 0;
    if (!read_hex4(code)) {
      return false;
    }
    // A lone half of a surrogate pair stands for U+FFFD, as a browser's
    // decoder would show it.
    if (code >= 0xD800 && code <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
      // Remembered so that a second escape that is no low half can be given back.
      const std::size_t back = at_;
      at_ += 2;
      std::uint32_t low = 0;
      if (read_hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
        core::append_utf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
        return true;
      }
      at_ = back;
    }
    core::append_utf8(out, code >= 0xD800 && code <= 0xDFFF ? 0xFFFD : code);
    return true;
  }

  bool read_string(std::string& out) {
    ++at_;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') {
        return true;
      }
      // The cast matters where char is signed: the bytes of a UTF-8 character beyond ASCII would
      // be negative there and be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) {
        return false;
      }
      if (c != '\\') {
        out.push_back(c);
      } else if (!read_escape(out)) {
        return false;
      }
    }
    return false;
  }

  // A number as JSON writes it: an optional minus, digits without a leading
  // zero, an optional fraction and exponent.
  bool read_number(JsonValue& value) {
    const std::size_t start = at_;
    const auto digits = [this] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
        ++at_;
      }
      return at_ - from;
    };
    take_word("-");
    const std::size_t first = at_;
    const std::size_t whole = digits();
    // "0" and "-0.5" pass, "01" and a lone "-" do not.
    if (whole == 0 || (whole > 1 && text_[first] == '0')) {
      return false;
    }
    if (take_word(".") && digits() == 0) {
      return false;
    }
    if (take_word("e") || take_word("E")) {
      if (!take_word("+")) {
        take_word("-");
      }
      if (digits() == 0) {
        return false;
      }
    }
    // strtod needs a terminating zero, which a view into the text does not have, so the number is
    // copied first.
    const std::string written(text_.substr(start, at_ - start));
    value.kind = JsonValue::Kind::number;
    value.number = std::strtod(written.c_str(), nullptr);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

const JsonValue* JsonValue::member(std::string_view key) const {
  if (kind != Kind::object) {
    return nullptr;
  }
  // Goes from the back so that the last of two equal keys wins. The pointer leads into `items` and
  // holds as long as that list is not changed.
  for (std::size_t i = keys.size(); i > 0; --i) {
    if (keys[i - 1] == key) {
      return &items[i - 1];
    }
  }
  return nullptr;
}

std::optional<JsonValue> read_json(std::string_view text) { return JsonReader(text).whole(); }

}  // namespace zidaza::web
