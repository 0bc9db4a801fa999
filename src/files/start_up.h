// What every program does before anything else, so that the files it opens
// and the limits it meets behave the same in every front end.
#ifndef ZIDAZA_FILES_START_UP_H
#define ZIDAZA_FILES_START_UP_H

#include "files/platform.h"

namespace zidaza::files {

// Opens each of the standard descriptors 0 to 2 that is closed on the null
// device, so that no file opened later takes its number (and with it the
// program's messages), and makes a write beyond the file-size limit fail
// with EFBIG instead of ending the program with SIGXFSZ. Returns which
// standard descriptors were closed, for a program that must report that its
// output had nowhere to go.
ClosedStreams start_up();

}  // namespace zidaza::files

#endif  // ZIDAZA_FILES_START_UP_H
