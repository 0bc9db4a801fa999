#include "web/page_json.h"

#include "core/json_writer.h"

namespace zidaza::web {

void append_json_string(std::string& out, std::string_view text) { out += core::json_string(text); }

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
