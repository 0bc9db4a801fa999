/*
 * Turns a names file into a Names table, looks entries up in it, and writes the template that such
 * a file can start from. NamesParser walks the text twice: once for its size and encoding, then
 * down from the document through its sections to their entries, one shared position and line count
 * moving forward. Each step that fails stores one message and returns false, and its callers hand
 * that false up unchanged, so read() reports the first fault. The words, names and labels further
 * down are built on one another, with the entry's number as the fallback when a name is empty.
 */
#include "core/names.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>

#include "core/json_writer.h"
#include "core/utf8.h"

namespace zidaza::core {
namespace {

// Characters that would change how the text around a name reads: the
// controls, the line and paragraph separators, and the marks and overrides
// that turn the direction of what follows.
bool is_refused_character(char32_t code) {
  // The tab and the newline count as controls too: a note with an escaped \n passes read_string
  // and is refused later, in check_text.
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
         (code >= 0x200E && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069) || code == 0x061C;
}

std::string hex_code(char32_t code) {
  // At least four digits, so 0x85 gives "U+0085"; the longest code point, "U+10FFFF", still fits
  // the buffer.
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

// `text` (well-formed UTF-8) as a message shows it: quoted as JSON writes
// it, with every character that is_refused_character names escaped as
// \uXXXX too, so that nothing in it moves a terminal's cursor or turns the
// direction of what follows.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<Utf8Character> decoded = read_utf8(text.substr(i));
    const std::size_t length = decoded ? decoded->length : 1;
    if (!decoded || is_refused_character(decoded->code)) {
      // A backslash, the u, four digits and the ending zero make seven bytes. Four digits are
      // enough because each refused character lies below 0x10000.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X",
                    decoded ? static_cast<unsigned>(decoded->code) : 0xFFFDU);
      out += escape;
    } else if (text[i] == '"' || text[i] == '\\') {
      out.push_back('\\');
      out.push_back(text[i]);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out + "\"";
}

// What a section of the file holds: its key, what an entry is called, and
// the numbers its keys may be.
struct Section {
  // The key is matched against the file's text, the entry word goes into messages, and both ends
  // of the range are included.
  std::string_view key;
  std::string_view entry;
  int first;
  int last;
};

// Groups count from 1 in the file but from 0 in Names::groups; read_section makes up the
// difference.
constexpr std::array<Section, 3> kSections = {{
    {"items", "item code", 0, NUM_ITEM_CODES - 1},
    {"locations", "location", 0, engine::NUM_LOCATIONS - 1},
    {"groups", "group", 1, NUM_GROUPS},
}};

// Reads the one shape of a names file, stopping at the first fault.
class NamesParser {
 public:
  // Only a view is kept, so the caller's text must outlive the parser.
  explicit NamesParser(std::string_view text) : text_(text) {}

  // Good for one call on a parser, as the position is not set back. On failure the partly filled
  // names are dropped and only the message is returned.
  Result<Names> read() {
    Names names;
    // The encoding comes first because the descent copies bytes without checking them again until
    // check_text.
    if (!check_encoding() || !read_document(names)) {
      return failure(error_);
    }
    return names;
  }

 private:
  // Returns false so that a caller can store the message and leave in one statement. The line is
  // the one reading has reached, so line_ must be up to date before the call.
  bool fail(const std::string& why) {
    error_ = "line " + std::to_string(line_) + ": " + why;
    return false;
  }

  bool check_encoding() {
    // This message goes out without a line number, as no line has been looked at yet.
    if (const Status size = check_names_size(text_.size()); !size) {
      error_ = size.error();
      return false;
    }
    // Moving the position past the three bytes of the mark lets both passes start behind it. The
    // offset in the message below still counts them, since it is taken from the start of the text.
    if (text_.starts_with("\xEF\xBB\xBF")) {
      at_ = 3;
    }
    for (std::size_t i = at_; i < text_.size();) {
      const std::optional<Utf8Character> decoded = read_utf8(text_.substr(i));
      if (!decoded) {
        char byte[8];
        // The cast keeps a byte of 0x80 or more from being extended with its sign: 0xFF prints as
        // 0xFF and not as 0xFFFFFFFF.
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text_[i]));
        return fail(std::string("the file is not UTF-8 (byte ") + byte + " at offset " +
                    std::to_string(i) + ")");
      }
      // Lines are counted here only for the message above; the count goes back to 1 before the
      // second pass starts.
      if (text_[i] == '\n') {
        ++line_;
      }
      i += decoded->length;
    }
    line_ = 1;
    return true;
  }

  // The one place where the second pass counts lines. That is enough, because read_string refuses
  // a raw newline and read_format stops in front of one. A carriage return is skipped uncounted,
  // so a CRLF ending counts once.
  void skip_blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      line_ += text_[at_] == '\n' ? 1 : 0;
      ++at_;
    }
  }

  bool at_end() const { return at_ >= text_.size(); }
  // The zero character at the end lets callers compare with a bracket or a quote without testing
  // the bounds first.
  char next() const { return at_end() ? '\0' : text_[at_]; }

  // What the next value is, for a message that says what was found.
  std::string found() const {
    // Judges by the first character alone and does not move the position, so it can be called
    // while a message is being put together.
    switch (next()) {
      case '\0':
        return "the end of the file";
      case '{':
        return "an object";
      case '[':
        return "a list";
      case '"':
        return "a string";
      case 't':
      case 'f':
        return "true or false";
      case 'n':
        return "null";
      default:
        return next() == '-' || (next() >= '0' && next() <= '9') ? "a number" : "no JSON value";
    }
  }

  // The character at `at_` as a message shows it: quoted as JSON writes it,
  // so that no control character reaches a terminal.
  std::string found_character() const {
    if (at_end()) {
      return "the end of the file";
    }
    const std::optional<Utf8Character> decoded = read_utf8(text_.substr(at_));
    return quoted(text_.substr(at_, decoded ? decoded->length : 1));
  }

  // Reads a JSON string at `at_` (its opening quote) into `out`.
  bool read_string(std::string& out, std::string_view what) {
    // On success the position stands just past the closing quote and `out` holds the decoded text.
    // On failure `out` may hold the part read so far.
    ++at_;
    out.clear();
    while (true) {
      if (at_end()) {
        return fail(std::string(what) + " is not closed: the file ends inside it");
      }
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        return true;
      }
      // Without the cast, the bytes of a character beyond ASCII would be negative where char is
      // signed, and would be taken for controls.
      if (static_cast<unsigned char>(c) < 0x20) {
        return fail(std::string(what) + " holds a control character (" +
                    hex_code(static_cast<unsigned char>(c)) + ") that JSON writes only escaped");
      }
      // Copying byte by byte keeps longer characters whole: in UTF-8 none of their bytes equals a
      // quote or a backslash.
      if (c != '\\') {
        out.push_back(c);
        ++at_;
        continue;
      }
      // A backslash as the last byte gives a zero here, which no case takes, so it ends in the
      // default branch.
      const char escape = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
      at_ += 2;
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          out.push_back(escape);
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          // The position is already past the u, on the first of the four digits.
          std::optional<char32_t> code = read_hex4();
          if (!code) {
            return fail(std::string(what) + " holds a \\u escape without four hexadecimal digits");
          }
          if (*code >= 0xDC00 && *code <= 0xDFFF) {
            return fail(std::string(what) + " holds a lone low surrogate (\\u escape)");
          }
          if (*code >= 0xD800 && *code <= 0xDBFF) {
            std::optional<char32_t> low;
            // The position cannot lie past the end here, since read_hex4 has just succeeded, so
            // substr does not throw; at the end of the text it gives less than two characters and
            // the comparison fails.
            if (text_.substr(at_, 2) == "\\u") {
              at_ += 2;
              low = read_hex4();
            }
            if (!low || *low < 0xDC00 || *low > 0xDFFF) {
              return fail(std::string(what) + " holds a lone high surrogate (\\u escape)");
            }
            *code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
          }
          append_utf8(out, *code);
          break;
        }
        default:
          return fail(std::string(what) + " holds an escape that JSON has not");
      }
    }
  }

  // Moves the position only when all four digits are there; otherwise it stays where it was and
  // the caller words the message.
  std::optional<char32_t> read_hex4() {
    if (at_ + 4 > text_.size()) {
      return std::nullopt;
    }
    char32_t code = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = text_[at_ + i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) {
        return std::nullopt;
      }
      // Each digit pushes the earlier ones up by four bits: 00e9 goes through 0, 0, 0xE and 0xE9.
      code = code << 4 | static_cast<char32_t>(digit);
    }
    at_ += 4;
    return code;
  }

  // Reads the members of the object at `at_` (its opening brace): for each,
  // the key into `key`, then `member` reads its value. Refuses a key given
  // twice, naming it and `where` (the object, as the message names it).
  template <class Member>
  bool read_object(const std::string& where, Member member) {
    // `member` is called with the position on the first character of the value. It must leave it
    // just past the value, or return false with the message already stored.
    ++at_;
    // One set for each object, so "name" may occur in every entry but only once within one.
    std::set<std::string> seen;
    skip_blanks();
    // An empty object is accepted here; whether something had to be in it is for the caller to
    // check.
    if (next() == '}') {
      ++at_;
      return true;
    }
    while (true) {
      skip_blanks();
      // A comma leads back to this test, so {"a": 1,} is refused: a key must follow the comma, not
      // the brace.
      if (next() != '"') {
        return fail("expected a key in quotes in " + where + ", found " + found());
      }
      std::string key;
      if (!read_string(key, "a key in " + where)) {
        return false;
      }
      if (!seen.insert(key).second) {
        return fail("the key " + quoted(key) + " is given twice in " + where);
      }
      skip_blanks();
      if (next() != ':') {
        return fail("expected : after the key " + quoted(key) + " in " + where);
      }
      ++at_;
      skip_blanks();
      if (!member(key)) {
        return false;
      }
      skip_blanks();
      if (next() == ',') {
        ++at_;
        continue;
      }
      if (next() == '}') {
        ++at_;
        return true;
      }
      return fail("expected , or } after the value of " + quoted(key) + " in " + where +
                  ", found " + found_character());
    }
  }

  bool read_document(Names& names) {
    skip_blanks();
    if (next() != '{') {
      return fail("a names file is one JSON object, and this starts with " + found());
    }
    bool format_seen = false;
    // The members may come in any order, which is why a missing "format" can be noticed only after
    // the whole object has been read.
    const bool read = read_object("the file", [&](const std::string& key) {
      if (key == "format") {
        format_seen = true;
        return read_format();
      }
      for (const Section& section : kSections) {
        if (key == section.key) {
          return read_section(section, names);
        }
      }
      return fail("unknown key " + quoted(key) +
                  " in the file (it takes \"format\", \"items\", \"locations\" and \"groups\")");
    });
    if (!read) {
      return false;
    }
    skip_blanks();
    // Blanks and newlines may follow the object, nothing else.
    if (!at_end()) {
      return fail("the file goes on after its object");
    }
    if (!format_seen) {
      return fail("the file has no \"format\" (the template's first key, \"format\": " +
                  std::to_string(kNamesFormat) + ")");
    }
    return true;
  }

  bool read_format() {
    // Takes in every character a JSON number may contain, so that 1.0 or 1e0 is compared and
    // reported whole, not read as 1 with something odd behind it.
    std::size_t end = at_;
    while (end < text_.size() &&
           (text_[end] == '-' || text_[end] == '+' || text_[end] == '.' || text_[end] == 'e' ||
            text_[end] == 'E' || (text_[end] >= '0' && text_[end] <= '9'))) {
      ++end;
    }
    // Compares the text and not the value: with kNamesFormat at 1, only the single character 1
    // passes. When no number stands here the piece is empty, and found() says what does.
    if (text_.substr(at_, end - at_) != std::to_string(kNamesFormat)) {
      return fail("\"format\" must be " + std::to_string(kNamesFormat) +
                  ", the format this zidaza reads, and is " +
                  (end > at_ ? std::string(text_.substr(at_, end - at_)) : found()));
    }
    at_ = end;
    return true;
  }

  // The number that `key` of `section` names, or none when it names none:
  // decimal digits without a leading zero, within the section's range.
  static std::optional<int> entry_number(const Section& section, const std::string& key) {
    // Three digits at most keep the sum below 1000, so it cannot overflow. Refusing a leading zero
    // gives each number one spelling; otherwise "7" and "07" would get past the test for repeated
    // keys and write the same entry twice.
    if (key.empty() || key.size() > 3 || (key.size() > 1 && key[0] == '0') ||
        !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    int number = 0;
    for (const char c : key) {
      number = number * 10 + (c - '0');
    }
    // "256" has the right form but is out of range for an item code, as "0" is for a group.
    if (number < section.first || number > section.last) {
      return std::nullopt;
    }
    return number;
  }

  // Builds two ways to speak of an entry: by its place in the file, as "items" "7", and by what it
  // is, as item code 7.
  bool read_section(const Section& section, Names& names) {
    const std::string where = quoted(section.key);
    if (next() != '{') {
      return fail(where + " must be an object, and is " + found());
    }
    return read_object(where, [&](const std::string& key) {
      const std::optional<int> number = entry_number(section, key);
      if (!number) {
        return fail("unknown key " + quoted(key) + " in " + where + " (it takes the " +
                    std::string(section.entry) + "s " + std::to_string(section.first) + " to " +
                    std::to_string(section.last) + ", written as decimal numbers)");
      }
      const std::string entry = std::string(section.entry) + " " + key;
      // The number has passed the section's range, so each index lies within its array; group "1"
      // goes to groups[0].
      Named* named = section.key == "items" ? &names.items[static_cast<std::size_t>(*number)]
                     : section.key == "locations"
                         ? &names.locations[static_cast<std::size_t>(*number)]
                         : &names.groups[static_cast<std::size_t>(*number - 1)];
      return read_entry(entry, where + " " + quoted(key), *named);
    });
  }

  bool read_entry(const std::string& entry, const std::string& where, Named& named) {
    if (next() != '{') {
      return fail("the value of " + where +
                  " must be an object with \"name\" and \"note\", and is " + found());
    }
    // A note alone is not enough: an entry with only "note", or an empty one, is refused below.
    bool name_seen = false;
    const bool read = read_object(where, [&](const std::string& key) {
      if (key != "name" && key != "note") {
        return fail("unknown key " + quoted(key) + " in " + where +
                    " (an entry takes \"name\" and \"note\")");
      }
      const bool name = key == "name";
      // Keeps the flag once it is set, so that a "note" after the "name" does not clear it.
      name_seen = name_seen || name;
      const std::string what = "the " + key + " of " + entry;
      if (next() != '"') {
        return fail(what + " must be a string, and is " + found());
      }
      // The text is written straight into the table before it is checked; a refused one does no
      // harm, as read() then returns no table.
      std::string& text = name ? named.name : named.note;
      return read_string(text, what) &&
             check_text(text, what, name ? kMaxNameLength : kMaxNoteLength, name);
    });
    if (!read) {
      return false;
    }
    if (!name_seen) {
      return fail(where + " has no \"name\" (leave the entry out to keep zidaza's word)");
    }
    return true;
  }

  bool check_text(const std::string& text, const std::string& what, std::size_t longest,
                  bool name) {
    // Only a name must not be empty, because an empty name in the table means that the file gives
    // none. An empty note is accepted, and the template writes one for each entry.
    if (name && text.empty()) {
      return fail(what + " is empty (leave the entry out to keep zidaza's word)");
    }
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size();) {
      // The text is well-formed: it came from well-formed UTF-8 and escapes.
      const std::optional<Utf8Character> decoded = read_utf8(std::string_view(text).substr(i));
      if (!decoded) {
        return fail(what + " is not UTF-8");
      }
      if (is_refused_character(decoded->code)) {
        return fail(what + " holds the control character " + hex_code(decoded->code));
      }
      // Counts code points and not bytes, so a name of 40 two-byte letters, 80 bytes, is still
      // allowed. A combining mark counts as a character of its own.
      ++characters;
      i += decoded->length;
    }
    if (characters > longest) {
      return fail(what + " has " + std::to_string(characters) + " characters, more than the " +
                  std::to_string(longest) + " it may have");
    }
    return true;
  }

  // at_ is a byte offset into text_ and line_ the line it stands on, counted from 1; the two move
  // together. error_ has a meaning only after a step has returned false.
  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
  std::string error_;
};

// A name equal to the word gets no number behind it, so an entry left as the template has it shows
// "Location 26" and not "Location 26 (26)".
std::string labelled(const std::string& word, const std::string& name, const std::string& number) {
  if (name.empty() || name == word) {
    return word;
  }
  return name + " (" + number + ")";
}

bool is_key_item(engine::ItemCode code) {
  return std::find(engine::key_items.begin(), engine::key_items.end(), code) !=
         engine::key_items.end();
}

const Named& group_entry(const Names& names, int group) {
  // `group` must be from 1 to NUM_GROUPS, as nothing checks it here: 0 would turn into a huge
  // index.
  return names.groups[static_cast<std::size_t>(group - 1)];
}

}  // namespace

// A size of exactly the limit passes. It needs only the number, so it can be asked before the text
// is loaded; check_encoding asks it again for the text itself.
Status check_names_size(std::uint64_t size) {
  if (size <= kMaxNamesFileBytes) {
    return {};
  }
  return failure("the file has " + std::to_string(size) + " bytes, more than the " +
                 std::to_string(kMaxNamesFileBytes) + " a names file may have");
}

// The parser lives only for this expression; the names in the result are strings of their own and
// do not point into `text`.
Result<Names> read_names(std::string_view text) { return NamesParser(text).read(); }

std::string item_word(engine::ItemCode code) {
  // The brackets are needed, since + binds tighter than the choice between the two words.
  return (is_key_item(code) ? "Key item " : "Item code ") + std::to_string(code);
}

std::string location_word(int index) { return "Location " + std::to_string(index); }

std::string group_word(int group) { return "Group " + std::to_string(group); }

std::string item_name(const Names& names, engine::ItemCode code) {
  // The table has a place for each of the 256 byte values, so the code needs no check; the index
  // of a location and the number of a group must be in range already.
  const Named& named = names.items[code];
  return named.name.empty() ? item_word(code) : named.name;
}

std::string location_name(const Names& names, int index) {
  const Named& named = names.locations[static_cast<std::size_t>(index)];
  return named.name.empty() ? location_word(index) : named.name;
}

std::string group_name(const Names& names, int group) {
  const Named& named = group_entry(names, group);
  return named.name.empty() ? group_word(group) : named.name;
}

std::string item_label(const Names* names, engine::ItemCode code) {
  // Names is tested for null before the entry is touched; an empty name then makes labelled fall
  // back to the word.
  return labelled(item_word(code), names == nullptr ? "" : names->items[code].name,
                  std::to_string(code));
}

std::string location_label(const Names* names, int index) {
  return labelled(location_word(index),
                  names == nullptr ? "" : names->locations[static_cast<std::size_t>(index)].name,
                  std::to_string(index));
}

std::string group_label(const Names* names, int group) {
  return labelled(group_word(group), names == nullptr ? "" : group_entry(*names, group).name,
                  std::to_string(group));
}

const std::string& item_note(const Names& names, engine::ItemCode code) {
  // The reference points into `names`, so it is valid only as long as that table is; the other two
  // notes work alike.
  return names.items[code].note;
}

const std::string& location_note(const Names& names, int index) {
  return names.locations[static_cast<std::size_t>(index)].note;
}

const std::string& group_note(const Names& names, int group) {
  return group_entry(names, group).note;
}

std::vector<engine::ItemCode> placed_item_codes() {
  // Marking codes in a table by value sorts them and drops repeats in one go: a code in both
  // lists, or several times in one, comes out once.
  std::array<bool, NUM_ITEM_CODES> placed{};
  for (const engine::ItemCode code : engine::starting_items) {
    placed[code] = true;
  }
  for (const engine::ItemCode code : engine::upgrade_pool) {
    placed[code] = true;
  }
  std::vector<engine::ItemCode> codes;
  // The counter is wider than an item code, as a byte would wrap from 255 to 0 and the loop would
  // not end.
  for (std::size_t code = 0; code < placed.size(); ++code) {
    if (placed[code]) {
      codes.push_back(static_cast<engine::ItemCode>(code));
    }
  }
  return codes;
}

std::string names_template() {
  JsonWriter json;
  // Writes one entry on one line, in the shape that read_entry takes. The writer must be inside a
  // section's object when it is called.
  const auto entry = [&json](int key, const std::string& name) {
    json.key(std::to_string(key));
    json.begin_object(JsonLayout::one_line);
    json.key("name");
    json.string(name);
    json.key("note");
    json.string("");
    json.end_object();
  };
  json.begin_object();
  json.key("format");
  json.number(kNamesFormat);
  json.key("items");
  json.begin_object();
  // Lists fewer codes than the reader accepts: only those that are placed, while a file may name
  // any from 0 to 255.
  for (const engine::ItemCode code : placed_item_codes()) {
    entry(code, item_word(code));
  }
  json.end_object();
  json.key("locations");
  json.begin_object();
  for (int index = 0; index < engine::NUM_LOCATIONS; ++index) {
    entry(index, location_word(index));
  }
  json.end_object();
  json.key("groups");
  json.begin_object();
  // Starts at 1, as the keys of this section do.
  for (int group = 1; group <= NUM_GROUPS; ++group) {
    entry(group, group_word(group));
  }
  json.end_object();
  json.end_object();
  // Taken after the outermost object is closed, so that the text is complete and has its last
  // newline.
  return json.text();
}

}  // namespace zidaza::core
