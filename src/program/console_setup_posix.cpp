// Console set-up on POSIX: the terminal takes UTF-8 and the arguments are
// UTF-8 already, so the texts go as they are.
#include <cstdio>

#include "program/console_setup.h"

namespace starcz {

void prepare_console() {}

bool console_of_its_own() {
  return false;
}

void write_console(ConsoleStream stream, std::string_view utf8) {
  std::FILE* file = stream == ConsoleStream::Out ? stdout : stderr;
  std::fwrite(utf8.data(), 1, utf8.size(), file);
  std::fflush(file);
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  return {argv + 1, argv + argc};
}
}  // namespace starcz
