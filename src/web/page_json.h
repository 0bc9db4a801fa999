// The few pieces of JSON that the page's reports are written with.
#ifndef ZIDAZA_WEB_PAGE_JSON_H
#define ZIDAZA_WEB_PAGE_JSON_H

#include <span>
#include <string>
#include <string_view>

namespace zidaza::web {

// Appends `text` as a JSON string, as core::json_string writes it.
void append_json_string(std::string& out, std::string_view text);

// Appends `texts` as a JSON array of strings.
void append_string_array(std::string& out, std::span<const std::string> texts);

// Appends `numbers` as a JSON array of numbers.
void append_number_array(std::string& out, std::span<const int> numbers);

}  // namespace zidaza::web

#endif  // ZIDAZA_WEB_PAGE_JSON_H
