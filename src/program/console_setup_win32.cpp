// Console set-up on Windows: texts reach a console as UTF-16 and a pipe or
// a file as UTF-8 bytes, and the arguments come from the UTF-16 command
// line.
#include <windows.h>

#include <algorithm>
#include <cstdio>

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

// Bytes written to a console are read in its output code page, and not
// every console honours UTF-8 there (Wine's showed "RozklÃ¡dÃ¡m" after
// SetConsoleOutputCP(CP_UTF8)): a console gets the text as UTF-16.
void write_console(ConsoleStream stream, std::string_view utf8) {
  std::FILE* file = stream == ConsoleStream::Out ? stdout : stderr;
  const HANDLE handle = GetStdHandle(stream == ConsoleStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    // A pipe or a file: scripts and tests read the bytes.
    std::fwrite(utf8.data(), 1, utf8.size(), file);
    std::fflush(file);
    return;
  }
  std::fflush(file);  // anything stdio holds comes first
  const std::wstring text = files::to_wide(std::string(utf8));
  // Windows 7's console takes a write of at most some 64 KiB: in pieces,
  // never one that splits a surrogate pair.
  constexpr std::size_t kPiece = 8192;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t size = std::min(kPiece, text.size() - at);
    if (at + size < text.size() && IS_HIGH_SURROGATE(text[at + size - 1])) --size;
    DWORD written = 0;
    if (!WriteConsoleW(handle, text.data() + at, static_cast<DWORD>(size), &written, nullptr) ||
        written == 0) {
      return;  // a console that takes nothing more: nowhere else to say so
    }
    at += written;
  }
}

std::vector<std::string> utf8_arguments(int, char**) {
  const std::vector<std::wstring> words = command_line_words(GetCommandLineW());
  std::vector<std::string> args;
  for (std::size_t i = 1; i < words.size(); ++i) args.push_back(files::from_wide(words[i]));
  return args;
}
}  // namespace starcz
