// Console set-up on Windows: the console gets the UTF-8 code page, and the
// arguments come from the UTF-16 command line.
#include <windows.h>

#include "files/wide_win32.h"
#include "program/command_line.h"
#include "program/console_setup.h"

namespace starcz {

void prepare_console() {
  SetConsoleOutputCP(CP_UTF8);
}

bool console_of_its_own() {
  DWORD processes[2];
  DWORD mode = 0;
  return GetConsoleProcessList(processes, 2) == 1 && GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

void show_on_console(const std::string& utf8) {
  const std::wstring text = files::to_wide(utf8);
  DWORD written = 0;
  WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
                nullptr);
}

std::vector<std::string> utf8_arguments(int, char**) {
  const std::vector<std::wstring> words = command_line_words(GetCommandLineW());
  std::vector<std::string> args;
  for (std::size_t i = 1; i < words.size(); ++i) args.push_back(files::from_wide(words[i]));
  return args;
}
}  // namespace starcz
