// The one writer of the JSON text that the programs and the page make:
// objects and lists opened and closed in order. By default each entry
// stands on a line of its own, indented by two blanks for each object and
// list open around it, and a closing bracket on a line of its own stands as
// far in as the line its opening bracket is on; an object or a list opened
// with JsonLayout::one_line keeps its entries on that line, after ", ". A
// compact writer puts no blank and no newline anywhere.
#ifndef ZIDAZA_CORE_JSON_WRITER_H
#define ZIDAZA_CORE_JSON_WRITER_H

#include <cstdint>
#include <initializer_list>
#include <span>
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

// How the entries of one object or list stand.
enum class JsonLayout {
  // Each on a line of its own.
  lines,
  // On the line of the opening bracket, after ", ": {"a": 1, "b": [2]}.
  one_line,
};

// Whether a document is laid out for people or packed for a program.
enum class JsonSpacing {
  // Blanks and newlines as above, and a last newline.
  spaced,
  // {"a":1,"b":[2]}, with no last newline either.
  compact,
};

class JsonWriter {
 public:
  // A writer that indents by `indent` blanks a level.
  explicit JsonWriter(JsonSpacing spacing = JsonSpacing::spaced, int indent = 2);

  // Open an object or a list: the document's own, a member's (after key) or
  // an entry of a list.
  void begin_object(JsonLayout layout = JsonLayout::lines);
  void begin_list(JsonLayout layout = JsonLayout::lines);
  // Close the innermost one.
  void end_object();
  void end_list();
  // Names the member of the innermost object whose value comes next.
  void key(std::string_view name);
  // A value: of the member just named, or an entry of the innermost list.
  void string(std::string_view text);
  void number(std::int64_t value);
  // A number that need not be whole, in its shortest form that reads back
  // as the same double, laid out as nlohmann-json writes it (a whole number
  // as "2.0", a decimal point up to 15 digits before it and 4 zeros after
  // it, an exponent beyond: "1e+16", "1.5e-05"); null when it is not
  // finite, as JSON has no such number.
  void real(double value);
  void boolean(bool value);
  void null();
  // A list of numbers, on one line.
  void numbers(std::span<const std::int64_t> values);
  void numbers(std::span<const int> values);
  void numbers(std::initializer_list<std::int64_t> values);
  // A list of strings, on one line.
  void strings(std::span<const std::string> texts);
  // The document so far; when spaced, with a last newline once every
  // object and list is closed.
  std::string text() const;

 private:
  // Starts a value: what separates it from the entry before, and a new line
  // in a list or object of lines; nothing right after a key.
  void start_value();
  void open(char bracket, JsonLayout layout);
  void close(char bracket);
  struct Open {
    JsonLayout layout;
    // How far in the line of the opening bracket stands.
    std::size_t line_indent;
    bool filled;
  };
  JsonSpacing spacing_;
  std::size_t indent_;
  std::string out_;
  std::vector<Open> open_;
  // How far in the line being written stands.
  std::size_t line_indent_ = 0;
  bool after_key_ = false;
};

}  // namespace zidaza::core

#endif  // ZIDAZA_CORE_JSON_WRITER_H
