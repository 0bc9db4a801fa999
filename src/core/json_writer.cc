#include "core/json_writer.h"

#include <array>
#include <cstdio>

namespace zidaza::core {

namespace {

// The length of the well-formed UTF-8 sequence that starts `text` (1 to 4),
// by the table of well-formed sequences of Unicode (no overlong forms, no
// surrogates, nothing above U+10FFFF); 0 when it does not start one.
std::size_t utf8_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) {
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) {
      return 0;
    }
  }
  return length;
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string out = "\"";
  std::size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    const std::size_t length = utf8_length(text.substr(at));
    if (length == 0) {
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

void JsonWriter::start_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!filled_.empty()) {
    out_ += filled_.back() ? ",\n" : "\n";
    filled_.back() = true;
    out_.append(2 * filled_.size(), ' ');
  }
}

void JsonWriter::close(char bracket) {
  const bool filled = !filled_.empty() && filled_.back();
  if (!filled_.empty()) {
    filled_.pop_back();
  }
  if (filled) {
    out_.push_back('\n');
    out_.append(2 * filled_.size(), ' ');
  }
  out_.push_back(bracket);
}

void JsonWriter::begin_object() {
  start_value();
  out_.push_back('{');
  filled_.push_back(false);
}

void JsonWriter::begin_list() {
  start_value();
  out_.push_back('[');
  filled_.push_back(false);
}

void JsonWriter::end_object() { close('}'); }

void JsonWriter::end_list() { close(']'); }

void JsonWriter::key(std::string_view name) {
  start_value();
  out_ += json_string(name) + ": ";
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

void JsonWriter::boolean(bool value) {
  start_value();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  start_value();
  out_ += "null";
}

void JsonWriter::numbers(const std::vector<std::int64_t>& values) {
  start_value();
  out_.push_back('[');
  for (std::size_t i = 0; i < values.size(); ++i) {
    out_ += (i == 0 ? "" : ", ") + std::to_string(values[i]);
  }
  out_.push_back(']');
}

std::string JsonWriter::text() const { return filled_.empty() ? out_ + "\n" : out_; }

}  // namespace zidaza::core
