#include "files/start_up.h"
#include "spoiler/spoiler_driver.h"

int main(int argc, char** argv) {
  zidaza::files::start_up();
  return static_cast<int>(zidaza::spoiler::run({argv, static_cast<std::size_t>(argc)}));
}
