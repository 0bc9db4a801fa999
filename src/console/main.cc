#include "console/driver.h"

int main(int argc, char** argv) {
  return static_cast<int>(zidaza::console::run({argv, static_cast<std::size_t>(argc)}));
}
