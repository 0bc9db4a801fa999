#include "console/platform.h"

#include <cerrno>

#if defined(_WIN32)
#include <stdio.h>
#else
#include <sys/stat.h>
#endif

namespace zidaza::console {

std::int64_t measure_stream(std::FILE* file) {
#if defined(_WIN32)
  // long is 32 bits wide here; the 64-bit calls measure any file.
  if (_fseeki64(file, 0, SEEK_END) != 0) {
    return -1;
  }
  return _ftelli64(file);
#else
  // A directory opens for reading on POSIX systems, and its end position
  // is no length.
  struct stat info {};
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  if (fseeko(file, 0, SEEK_END) != 0) {
    return -1;
  }
  return static_cast<std::int64_t>(ftello(file));
#endif
}

}  // namespace zidaza::console
