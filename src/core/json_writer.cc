#include "core/json_writer.h"

#include <array>
#include <cstdio>

namespace zidaza::core {

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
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
