// Console set-up on POSIX: the terminal takes UTF-8 and the arguments are
// UTF-8 already, so there is nothing to do.
#include <cstdio>

#include "program/console_setup.h"

namespace starcz {

void prepare_console() {}

bool console_of_its_own() {
  return false;
}

void show_on_console(const std::string& utf8) {
  std::fputs(utf8.c_str(), stdout);
  std::fflush(stdout);
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  return {argv + 1, argv + argc};
}
}  // namespace starcz
