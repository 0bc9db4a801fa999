#include "files/start_up.h"

namespace zidaza::files {

ClosedStreams start_up() {
  const ClosedStreams closed = open_closed_standard_streams();
  ignore_file_size_signal();
  return closed;
}

}  // namespace zidaza::files
