// Console set-up: nothing to do on POSIX; on Windows the console gets the
// UTF-8 code page and the arguments come from the UTF-16 command line.
#include "shell/cli/console_setup.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include "files/wide_win32.h"
#include "shell/command_line.h"
#endif

namespace starcz {

#ifdef _WIN32
void prepare_console() {
  SetConsoleOutputCP(CP_UTF8);
}

bool console_of_its_own() {
  // Room for two ids is enough: with more processes attached, the call returns the larger number
  // needed, so 1 still means this program is alone there. GetConsoleMode fails on a file or pipe,
  // so redirected input or output makes the answer false.
  DWORD processes[2];
  DWORD mode = 0;
  return GetConsoleProcessList(processes, 2) == 1 && GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

void show_on_console(const std::string& utf8) {
  const std::wstring text = files::to_wide(utf8);
  DWORD written = 0;
  // UTF-16 goes straight to the console, bypassing the output code page.
  WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::vector<std::string> utf8_arguments(int, char**) {
  // Both parameters stay unused, because Windows passes argv in the ANSI code page; index 0, the
  // program's name, is skipped below.
  const std::vector<std::wstring> words = command_line_words(GetCommandLineW());
  std::vector<std::string> args;
  for (std::size_t i = 1; i < words.size(); ++i) args.push_back(files::from_wide(words[i]));
  return args;
}
#else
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
#endif

void wait_for_enter() {
  // An int holds EOF apart from every character; the rest of a longer line is consumed too.
  for (int c; (c = std::getchar()) != EOF && c != '\n';) {
  }
}

}  // namespace starcz
