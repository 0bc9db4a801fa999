// Reads arbitrary bytes as a names file. A refusal must say where it
// stopped and show nothing that moves a terminal's cursor; names that are
// read must be well-formed UTF-8 within their bounds and free of the
// characters refused, and written out again as a names file they must read
// back as the same names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/json_writer.h"
#include "core/names.h"
#include "finding_report.h"

namespace {

[[noreturn]] void fail(const char* what, std::size_t size) {
  zidaza::fuzz::report_finding("names_reader",
                               std::string(what) + ": file of " + std::to_string(size) + " bytes");
}

// The characters of `text` when it is well-formed UTF-8 free of the C0 and
// C1 controls and DEL; -1 otherwise.
long safe_characters(const std::string& text) {
  long characters = 0;
  for (std::size_t i = 0; i < text.size(); ++characters) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7f) {
        return -1;
      }
      ++i;
      continue;
    }
    const std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 0;
    if (length == 0 || byte > 0xf4 || i + length > text.size()) {
      return -1;
    }
    std::uint32_t point = byte & (0x7f >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xc0) != 0x80) {
        return -1;
      }
      point = point << 6 | (next & 0x3f);
    }
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (point < least || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff) ||
        (point >= 0x80 && point < 0xa0) || point == 0x2028 || point == 0x2029 ||
        (point >= 0x202a && point <= 0x202e)) {
      return -1;
    }
    i += length;
  }
  return characters;
}

void check_entry(const zidaza::core::Named& named, std::size_t size) {
  const long name = safe_characters(named.name);
  const long note = safe_characters(named.note);
  if (name < 0 || note < 0) {
    fail("a name or note that is no safe UTF-8 was read", size);
  }
  if (static_cast<std::size_t>(name) > zidaza::core::kMaxNameLength ||
      static_cast<std::size_t>(note) > zidaza::core::kMaxNoteLength) {
    fail("a name or note longer than its bound was read", size);
  }
  if (name == 0 && note > 0) {
    fail("a note was read for an entry without a name", size);
  }
}

// Appends the named entries of `entries` as the members of one object.
template <class Entries>
std::string section(const Entries& entries, int first) {
  std::string out = "{";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name.empty()) {
      continue;
    }
    out += out.size() > 1 ? "," : "";
    out += "\"" + std::to_string(static_cast<int>(i) + first) +
           "\":{\"name\":" + zidaza::core::json_string(entries[i].name) +
           ",\"note\":" + zidaza::core::json_string(entries[i].note) + "}";
  }
  return out + "}";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  zidaza::fuzz::keep_standard_error();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const zidaza::core::Result<zidaza::core::Names> reading = zidaza::core::read_names(text);
  if (!reading.ok()) {
    if (safe_characters(reading.error()) < 0) {
      fail("the message holds a control character or a byte of no UTF-8 character", size);
    }
    if (!reading.error().starts_with("line ")) {
      fail("the message does not say the line", size);
    }
    return 0;
  }
  const zidaza::core::Names& names = *reading;
  for (const auto& named : names.items) {
    check_entry(named, size);
  }
  for (const auto& named : names.locations) {
    check_entry(named, size);
  }
  for (const auto& named : names.groups) {
    check_entry(named, size);
  }
  const std::string again = "{\"format\":1,\"items\":" + section(names.items, 0) +
                            ",\"locations\":" + section(names.locations, 0) +
                            ",\"groups\":" + section(names.groups, 1) + "}";
  const zidaza::core::Result<zidaza::core::Names> read_again = zidaza::core::read_names(again);
  if (!read_again.ok()) {
    fail("the names written out again are refused", size);
  }
  const auto same = [](const auto& a, const auto& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].name != b[i].name || a[i].note != b[i].note) {
        return false;
      }
    }
    return true;
  };
  if (!same(names.items, read_again->items) || !same(names.locations, read_again->locations) ||
      !same(names.groups, read_again->groups)) {
    fail("the names written out again read as other names", size);
  }
  return 0;
}
