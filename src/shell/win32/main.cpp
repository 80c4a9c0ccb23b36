// Project1: the Windows program start. Creates Form1 and the folder dialog
// Form2 (its window made at its first opening, so that Form1 shows sooner),
// then runs the event loop until the main window closes. A game folder
// given on the command line (by the instance that started this one with
// administrator rights) is taken as chosen.
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "files/wide_win32.h"
#include "program/console_setup.h"
#include "program/version_line.h"
#include "shell/program_arguments.h"
#include "shell/win32/form1.h"
#include "shell/win32/form2.h"

namespace {

// The window keeps answering during the install; should one step still keep
// it from that, Windows must not swap it for a "not responding" ghost that
// could be closed in the middle of it.
void keep_window_during_long_work() {
  FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), "DisableProcessWindowsGhosting");
  if (found != nullptr) reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void (*)()>(found))();
}

// A window program has no console of its own: the text goes where its
// output was sent, else to the console it was started from, else into a box.
void tell(const std::string& text, bool error) {
  HANDLE out = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  bool attached = false;
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    if (attached) {
      out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        0, nullptr);
    }
  }
  DWORD written = 0;
  if (out != nullptr && out != INVALID_HANDLE_VALUE &&
      WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
    if (attached) CloseHandle(out);
    return;
  }
  MessageBoxW(nullptr, starcz::files::to_wide(text).c_str(), L"star-cz", error ? MB_ICONERROR : MB_OK);
}

// Help, version or a wrong command line: the exit status once told.
std::optional<int> answered(const starcz::ProgramArguments& read) {
  const std::string usage =
      starcz::program_usage("star-cz",
                            "Opens the installer window for the game in GAMEDIR (default c:\\star\\);\n"
                            "the translation comes from this program's folder.\n");
  switch (read.ask) {
    case starcz::ProgramArguments::Ask::Run: return std::nullopt;
    case starcz::ProgramArguments::Ask::Help: tell(usage, false); return 0;
    case starcz::ProgramArguments::Ask::Version: tell(starcz::version_line("star-cz"), false); return 0;
    case starcz::ProgramArguments::Ask::Wrong: tell("star-cz: " + read.wrong + "\n" + usage, true); return 2;
  }
  return 2;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
  const starcz::ProgramArguments read = starcz::read_program_arguments(starcz::utf8_arguments(0, nullptr));
  if (const std::optional<int> status = answered(read)) return *status;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  keep_window_during_long_work();

  starcz::win32::Form2 Form2;
  starcz::win32::Form1 Form1(Form2);
  Form1.create(show);
  if (read.game_folder && !read.game_folder->empty()) Form1.take_game_dir(*read.game_folder);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(Form1.hwnd(), &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return static_cast<int>(message.wParam);
}
