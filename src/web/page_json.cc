#include "web/page_json.h"

#include <array>
#include <cstdio>

namespace zidaza::web {

void append_json_string(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned>(c));
      out.append(escape.data());
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void append_string_array(std::string& out, std::span<const std::string> texts) {
  out.push_back('[');
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) {
      out.push_back(',');
    }
    append_json_string(out, texts[i]);
  }
  out.push_back(']');
}

void append_number_array(std::string& out, std::span<const int> numbers) {
  out.push_back('[');
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) {
      out.push_back(',');
    }
    out.append(std::to_string(numbers[i]));
  }
  out.push_back(']');
}

}  // namespace zidaza::web
