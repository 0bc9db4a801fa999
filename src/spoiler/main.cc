/*
 * Starts zidaza-spoiler by handing its words to the shared start-up code.
 */
#include "files/start_up.h"
#include "spoiler/spoiler_driver.h"

int main(int argc, char** argv) {
  return zidaza::files::run_program(argc, argv, zidaza::spoiler::run);
}
