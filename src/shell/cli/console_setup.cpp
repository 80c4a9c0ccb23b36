// Console set-up: nothing to do on POSIX; on Windows the console gets the
// UTF-8 code page and the arguments come from the UTF-16 command line.
#include "shell/cli/console_setup.h"

#ifdef _WIN32
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include "files/wide_win32.h"
#endif

namespace starcz {

#ifdef _WIN32
void prepare_console() {
  SetConsoleOutputCP(CP_UTF8);
}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (wide == nullptr) {
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
  }
  for (int i = 1; i < count; ++i) args.push_back(files::from_wide(wide[i]));
  LocalFree(wide);
  return args;
}
#else
void prepare_console() {}

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  return {argv + 1, argv + argc};
}
#endif

}  // namespace starcz
