/*
 * Calls start_up first, then makes the run's ExitStatus the process's exit code.
 */
#include "console/driver.h"
#include "files/start_up.h"

int main(int argc, char** argv) {
  zidaza::files::start_up();
  return static_cast<int>(zidaza::console::run({argv, static_cast<std::size_t>(argc)}));
}
