/*
 * Passes the command line and the census's run function to run_program.
 */
#include "census/census_driver.h"
#include "files/start_up.h"

int main(int argc, char** argv) {
  return zidaza::files::run_program(argc, argv, zidaza::census::run);
}
