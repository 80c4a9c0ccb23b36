// console-reader: runs a program on a console of its own, both its output
// streams that console, and prints as UTF-8 what the console shows once the
// program has ended, then "exit status N" (the console texts' test, under
// Wine: what a player sees, not the bytes a pipe gets).
//   console-reader PROGRAM [ARGUMENT...]
#include <windows.h>

#include <cstdio>
#include <string>

#include "shell/win32/elevation.h"
#include "utf8_of.h"

namespace {

// Each row of the console's buffer up to the cursor, its blanks at the end cut.
std::wstring console_text(HANDLE out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  std::wstring text;
  if (!GetConsoleScreenBufferInfo(out, &info)) return text;
  const SHORT width = info.dwSize.X;
  std::wstring row(static_cast<std::size_t>(width), L' ');
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(width), COORD{0, y}, &read);
    std::wstring line = row.substr(0, read);
    line.erase(line.find_last_not_of(L' ') + 1);
    text += line + L"\n";
  }
  return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: console-reader PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  // Our own output is the test's pipe; the program gets a new console.
  FreeConsole();
  if (!AllocConsole()) return 1;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, OPEN_EXISTING, 0, nullptr);
  std::wstring line = starcz::win32::quoted_argument(argv[1]);
  for (int i = 2; i < argc; ++i) line += L" " + starcz::win32::quoted_argument(argv[i]);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = startup.hStdError = out;
  PROCESS_INFORMATION p{};
  if (!CreateProcessW(argv[1], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &p)) {
    std::fprintf(stderr, "console-reader: cannot start the program (%lu)\n", GetLastError());
    return 1;
  }
  const bool ended = WaitForSingleObject(p.hProcess, 300000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(p.hProcess, 1);
  DWORD code = 1;
  GetExitCodeProcess(p.hProcess, &code);
  const std::string shown = utf8_of(console_text(out));
  CloseHandle(p.hThread);
  CloseHandle(p.hProcess);
  CloseHandle(in);
  CloseHandle(out);
  FreeConsole();
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::printf("exit status %lu%s\n", code, ended ? "" : " (killed: it did not end)");
  return 0;
}
