#include "census/census_driver.h"

int main(int argc, char** argv) {
  return static_cast<int>(zidaza::census::run({argv, static_cast<std::size_t>(argc)}));
}
