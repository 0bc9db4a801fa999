// One whole run of the program, from the banner to the exit status.
#ifndef ZIDAZA_FRONTEND_DRIVER_H
#define ZIDAZA_FRONTEND_DRIVER_H

#include <span>

#include "frontend/exit_status.h"

namespace zidaza::frontend {

// Runs the program on the command-line words `args`, the program's own name
// first, in the working directory: reads zq.nes, settles the seed, randomizes
// the placement and writes the image unless pretending. Prints its progress
// on standard output and failures on standard error.
ExitStatus run(std::span<const char* const> args);

}  // namespace zidaza::frontend

#endif  // ZIDAZA_FRONTEND_DRIVER_H
