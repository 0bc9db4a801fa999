#include "core/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/utf8.h"

namespace zidaza::core {

namespace {

// `value` (finite) as nlohmann-json's dump writes a double: the shortest
// digits that read back as `value`, with a decimal point where the decimal
// exponent allows one and an exponent of at least two digits where not.
std::string double_text(double value) {
  // The fewest significant digits that read back as `value`, as "d.ddde+XX"
  // (std::to_chars would say so at once, but the page's C++ library has no
  // such form for doubles).
  std::array<char, 40> buffer{};
  int written_length = 0;
  for (int precision = 0; precision <= 16; ++precision) {
    written_length = std::snprintf(buffer.data(), buffer.size(), "%.*e", precision, value);
    if (std::strtod(buffer.data(), nullptr) == value) {
      break;
    }
  }
  std::string_view written(buffer.data(), static_cast<std::size_t>(written_length));
  std::string out;
  if (written.front() == '-') {
    out.push_back('-');
    written.remove_prefix(1);
  }
  const std::size_t e = written.find('e');
  std::string digits(written.substr(0, e));
  if (digits.size() > 1) {
    digits.erase(1, 1);
  }
  int exponent = 0;
  std::from_chars(written.data() + e + (written[e + 1] == '+' ? 2 : 1),
                  written.data() + written.size(), exponent);
  // The digits stand for 0.digits * 10^point.
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;
  constexpr int kMostBeforePoint = 15;
  constexpr int kMostZerosAfterPoint = 4;
  if (length <= point && point <= kMostBeforePoint) {
    out += digits;
    out.append(static_cast<std::size_t>(point - length), '0');
    out += ".0";
  } else if (0 < point && point <= kMostBeforePoint) {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  } else if (-kMostZerosAfterPoint < point && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    out += digits.substr(0, 1);
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    const int shown = point - 1;
    out += shown < 0 ? "e-" : "e+";
    // Appended rather than concatenated: g++ 12 misreads "0" + string as
    // an overlapping copy and warns.
    if (std::abs(shown) < 10) {
      out += '0';
    }
    out += std::to_string(std::abs(shown));
  }
  return out;
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string out = "\"";
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    const std::optional<Utf8Character> character = read_utf8(text.substr(at));
    if (!character) {
      // A byte that is not part of well-formed UTF-8 (of a Latin-1 file
      // name, say, or a cut sequence) becomes U+FFFD, one for each byte, so
      // that every document stays valid JSON and the mark shows where, and
      // how many, bytes could not be shown. Writing them as \u00XX instead
      // would pass them off as the Latin-1 letters of a name that was never
      // written so.
      out += "\xEF\xBF\xBD";
      ++at;
      continue;
    }
    const std::size_t length = character->length;
    if (length > 1) {
      out.append(text.substr(at, length));
    } else if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(c));
      out.append(escape.data());
    } else {
      out.push_back(c);
    }
    at += length;
  }
  out.push_back('"');
  return out;
}

JsonWriter::JsonWriter(JsonSpacing spacing, int indent)
    : spacing_(spacing), indent_(static_cast<std::size_t>(indent)) {}

void JsonWriter::start_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (open_.empty()) {
    return;
  }
  Open& within = open_.back();
  const bool first = !within.filled;
  within.filled = true;
  if (!first) {
    out_.push_back(',');
  }
  if (spacing_ == JsonSpacing::compact) {
    return;
  }
  if (within.layout == JsonLayout::one_line) {
    if (!first) {
      out_.push_back(' ');
    }
    return;
  }
  line_indent_ = indent_ * open_.size();
  out_.push_back('\n');
  out_.append(line_indent_, ' ');
}

void JsonWriter::open(char bracket, JsonLayout layout) {
  start_value();
  out_.push_back(bracket);
  open_.push_back({layout, line_indent_, false});
}

void JsonWriter::close(char bracket) {
  if (open_.empty()) {
    out_.push_back(bracket);
    return;
  }
  const Open closed = open_.back();
  open_.pop_back();
  if (closed.filled && closed.layout == JsonLayout::lines && spacing_ == JsonSpacing::spaced) {
    line_indent_ = closed.line_indent;
    out_.push_back('\n');
    out_.append(line_indent_, ' ');
  }
  out_.push_back(bracket);
}

void JsonWriter::begin_object(JsonLayout layout) { open('{', layout); }

void JsonWriter::begin_list(JsonLayout layout) { open('[', layout); }

void JsonWriter::end_object() { close('}'); }

void JsonWriter::end_list() { close(']'); }

void JsonWriter::key(std::string_view name) {
  start_value();
  out_ += json_string(name);
  out_ += spacing_ == JsonSpacing::compact ? ":" : ": ";
  after_key_ = true;
}

void JsonWriter::string(std::string_view text) {
  start_value();
  out_ += json_string(text);
}

void JsonWriter::number(std::int64_t value) {
  start_value();
  out_ += std::to_string(value);
}

void JsonWriter::real(double value) {
  start_value();
  out_ += std::isfinite(value) ? double_text(value) : "null";
}

void JsonWriter::boolean(bool value) {
  start_value();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  start_value();
  out_ += "null";
}

void JsonWriter::numbers(std::span<const std::int64_t> values) {
  begin_list(JsonLayout::one_line);
  for (const std::int64_t value : values) {
    number(value);
  }
  end_list();
}

void JsonWriter::numbers(std::span<const int> values) {
  begin_list(JsonLayout::one_line);
  for (const int value : values) {
    number(static_cast<std::int64_t>(value));
  }
  end_list();
}

void JsonWriter::numbers(std::initializer_list<std::int64_t> values) {
  numbers(std::span<const std::int64_t>(values.begin(), values.size()));
}

void JsonWriter::strings(std::span<const std::string> texts) {
  begin_list(JsonLayout::one_line);
  for (const std::string& text : texts) {
    string(text);
  }
  end_list();
}

std::string JsonWriter::text() const {
  return open_.empty() && spacing_ == JsonSpacing::spaced ? out_ + "\n" : out_;
}

}  // namespace zidaza::core
