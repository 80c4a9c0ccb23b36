// Project1: the Windows program start. Creates Form1 and the hidden Form2,
// then runs the event loop until the main window closes. A game folder
// given on the command line (by the instance that started this one with
// administrator rights) is taken as chosen.
#include <windows.h>
// commctrl.h and shellapi.h need windows.h first.
#include <commctrl.h>
#include <shellapi.h>

#include <optional>
#include <string>

#include "files/wide_win32.h"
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

// The first argument, if any.
std::optional<std::string> handed_game_dir() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return std::nullopt;
  std::optional<std::string> folder;
  if (count >= 2 && arguments[1][0] != L'\0') folder = starcz::files::from_wide(arguments[1]);
  LocalFree(arguments);
  return folder;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  keep_window_during_long_work();

  starcz::win32::Form2 Form2;
  starcz::win32::Form1 Form1(Form2);
  Form1.create(show);
  Form2.create(Form1.hwnd());
  if (const std::optional<std::string> folder = handed_game_dir()) Form1.take_game_dir(*folder);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!IsDialogMessageW(Form1.hwnd(), &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return static_cast<int>(message.wParam);
}
