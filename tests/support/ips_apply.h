// An IPS patch applier for the tests, written from the format's description
// and kept apart from the program's writer, so that the two cannot share a
// mistake:
//
//   "PATCH"                                   5 bytes, the header
//   records, each:
//     offset                                  3 bytes, big-endian
//     size                                    2 bytes, big-endian
//     size > 0: the data                      size bytes, written at offset
//     size = 0: run length, then one byte     2 bytes big-endian, then 1 byte,
//                                             written run length times
//   "EOF"                                     3 bytes, the footer
//
// A record may write past the end of the file, which then grows (the gap, if
// any, filled with zeros). Anything after the footer, and a patch that ends
// inside a record or before its footer, is an error: the tests' patches must
// be exact. tests/support/ips_apply.mjs is the same applier for the page's
// tests.
#ifndef ZIDAZA_TESTS_SUPPORT_IPS_APPLY_H
#define ZIDAZA_TESTS_SUPPORT_IPS_APPLY_H

#include <cstddef>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zidaza::testing {

struct IpsRecord {
  std::size_t offset = 0;
  // The bytes written: the data's length, or the run length.
  std::size_t size = 0;
  bool run_length = false;

  bool operator==(const IpsRecord&) const = default;
};

struct IpsResult {
  Bytes bytes;
  std::vector<IpsRecord> records;
  // Empty when the patch was applied; else why it is malformed (and bytes
  // and records are incomplete).
  std::string error;
};

// Returns `base` with `patch` applied, and the records it held in order.
IpsResult apply_ips(const Bytes& base, const Bytes& patch);

}  // namespace zidaza::testing

#endif  // ZIDAZA_TESTS_SUPPORT_IPS_APPLY_H
