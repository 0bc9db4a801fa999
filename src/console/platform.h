// The few file operations that differ between POSIX systems and Windows.
// Everything else in the program uses the standard library alone.
#ifndef ZIDAZA_CONSOLE_PLATFORM_H
#define ZIDAZA_CONSOLE_PLATFORM_H

#include <cstdint>
#include <cstdio>

namespace zidaza::console {

// Returns the length in bytes of the open file `file`, found by a seek to its
// end, and leaves the position there. Returns -1 and sets errno when the
// stream cannot be measured: a failed seek or position, or a directory.
std::int64_t measure_stream(std::FILE* file);

}  // namespace zidaza::console

#endif  // ZIDAZA_CONSOLE_PLATFORM_H
