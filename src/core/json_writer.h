// A small writer of JSON text, for the documents that the programs make
// without a JSON library: objects and lists opened and closed in order,
// each entry on a line of its own, indented by two blanks a level.
#ifndef ZIDAZA_CORE_JSON_WRITER_H
#define ZIDAZA_CORE_JSON_WRITER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zidaza::core {

// Returns `text` as a JSON string, quotes included: the quote, the
// backslash and the control characters escaped (a newline as \n, a tab as
// \t), well-formed UTF-8 as it is, and each byte that is not part of
// well-formed UTF-8 written as U+FFFD, so that the result is always valid
// UTF-8 and valid JSON.
std::string json_string(std::string_view text);

class JsonWriter {
 public:
  // Open an object or a list: the document's own, a member's (after key) or
  // an entry of a list.
  void begin_object();
  void begin_list();
  // Close the innermost one.
  void end_object();
  void end_list();
  // Names the member of the innermost object whose value comes next.
  void key(std::string_view name);
  // A value: of the member just named, or an entry of the innermost list.
  void string(std::string_view text);
  void number(std::int64_t value);
  void boolean(bool value);
  void null();
  // A list of numbers, on one line.
  void numbers(const std::vector<std::int64_t>& values);
  // The document so far; with a last newline once every object and list is
  // closed.
  std::string text() const;

 private:
  // Starts a value: a comma and a new line within a list or an object,
  // nothing right after a key.
  void start_value();
  void close(char bracket);
  std::string out_;
  // For each open object or list, whether it holds an entry yet.
  std::vector<bool> filled_;
  bool after_key_ = false;
};

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_JSON_WRITER_H
