#include "census/census_driver.h"
#include "files/start_up.h"

int main(int argc, char** argv) {
  zidaza::files::start_up();
  return static_cast<int>(zidaza::census::run({argv, static_cast<std::size_t>(argc)}));
}
