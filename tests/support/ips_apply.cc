/*
 * Walks the patch once with a single cursor, checking that each piece fits before decoding it, and
 * writes each record into a copy of the base. The first malformed piece sets the error and returns
 * at once, with the records applied so far left in the result.
 */
#include "support/ips_apply.h"

#include <algorithm>
#include <string_view>

namespace zidaza::testing {
namespace {

constexpr std::string_view kHeader = "PATCH";
constexpr std::string_view kFooter = "EOF";

bool text_at(const Bytes& bytes, std::size_t at, std::string_view text) {
  return at + text.size() <= bytes.size() &&
         std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char c, unsigned char b) { return static_cast<unsigned char>(c) == b; });
}

// Does no bounds check, so the caller must make sure that the range fits. The bytes 01 02 give (1
// << 8) | 2 = 258.
std::size_t big_endian(const Bytes& bytes, std::size_t at, std::size_t count) {
  std::size_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    value = (value << 8) | bytes[at + i];
  }
  return value;
}

void write_at(Bytes& out, std::size_t offset, std::size_t count, const unsigned char* data,
              unsigned char fill) {
  // Offset 10 with count 4 on 8 bytes resizes to 14, leaving bytes 8 and 9 zero.
  if (offset + count > out.size()) {
    out.resize(offset + count, 0);
  }
  for (std::size_t i = 0; i < count; ++i) {
    out[offset + i] = data != nullptr ? data[i] : fill;
  }
}

}  // namespace

IpsResult apply_ips(const Bytes& base, const Bytes& patch) {
  IpsResult result{.bytes = base, .records = {}, .error = {}};
  if (!text_at(patch, 0, kHeader)) {
    result.error = "no \"PATCH\" header";
    return result;
  }
  // Sets the error itself, so the caller only has to return when this is true.
  const auto ends_inside = [&](std::size_t at, std::size_t count, const std::string& what) {
    if (at + count > patch.size()) {
      result.error = "the patch ends inside " + what + " at byte " + std::to_string(at);
      return true;
    }
    return false;
  };
  std::size_t at = kHeader.size();
  for (;;) {
    if (ends_inside(at, 3, "a record offset or the footer")) {
      return result;
    }
    // Tested before the offset is decoded, since both take the same three bytes: 0x454F46 here
    // ends the patch.
    if (text_at(patch, at, kFooter)) {
      at += kFooter.size();
      break;
    }
    const std::size_t offset = big_endian(patch, at, 3);
    if (ends_inside(at + 3, 2, "a record size")) {
      return result;
    }
    const std::size_t size = big_endian(patch, at + 3, 2);
    at += 5;
    if (size > 0) {
      if (ends_inside(at, size, "record data")) {
        return result;
      }
      write_at(result.bytes, offset, size, patch.data() + at, 0);
      result.records.push_back({offset, size, false});
      at += size;
    } else {
      if (ends_inside(at, 3, "a run-length record")) {
        return result;
      }
      const std::size_t run = big_endian(patch, at, 2);
      if (run == 0) {
        // The cursor is already past the offset and size, so going back 5 names the record's first
        // byte.
        result.error = "a run-length record of length 0 at byte " + std::to_string(at - 5);
        return result;
      }
      write_at(result.bytes, offset, run, nullptr, patch[at + 2]);
      result.records.push_back({offset, run, true});
      at += 3;
    }
  }
  if (at != patch.size()) {
    result.error = std::to_string(patch.size() - at) + " bytes follow the \"EOF\" footer";
  }
  return result;
}

}  // namespace zidaza::testing
