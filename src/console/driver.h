// One whole run of the program, from the banner to the exit status.
#ifndef ZIDAZA_CONSOLE_DRIVER_H
#define ZIDAZA_CONSOLE_DRIVER_H

#include <span>

#include "core/exit_status.h"

namespace zidaza::console {

// Runs the program on the command-line words `args`, the program's own name
// first, in the working directory: reads zq.nes, settles the seed, randomizes
// the placement and writes the image unless pretending. Prints its progress
// on standard output and failures on standard error.
core::ExitStatus run(std::span<const char* const> args);

}  // namespace zidaza::console

#endif  // ZIDAZA_CONSOLE_DRIVER_H
