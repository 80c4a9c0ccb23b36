// The token query, the question and the elevated relaunch (elevation_system.h).
#include "shell/win32/elevation_system.h"

#include <shellapi.h>

#include <string>

#include "files/files.h"
#include "files/host.h"
#include "files/wide_win32.h"
#include "shell/texts.h"

namespace starcz::win32 {

bool SystemElevation::is_elevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return true;  // cannot tell: ask nothing
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const BOOL ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  CloseHandle(token);
  return !ok || elevation.TokenIsElevated != 0;
}

bool SystemElevation::ask(const std::string& question) {
  return MessageBoxW(owner_, files::to_wide(question).c_str(),
                     files::to_wide(texts::kApplicationTitle).c_str(), MB_YESNO) == IDYES;
}

bool SystemElevation::relaunch_elevated(const std::string& GameDir) {
  const std::wstring program = files::to_wide(files::native_host().program_path());
  const std::wstring arguments = quoted_argument(files::to_wide(GameDir));
  const std::wstring folder = files::to_wide(files::native_host().current_folder());
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC;
  info.hwnd = owner_;
  info.lpVerb = L"runas";
  info.lpFile = program.c_str();
  info.lpParameters = arguments.c_str();
  info.lpDirectory = folder.c_str();  // the folder dialog opens where this instance's did
  info.nShow = SW_SHOWNORMAL;
  // Loaded only for this: the window starts quicker without the shell library.
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  HMODULE shell = LoadLibraryW((std::wstring(system, length) + L"\\shell32.dll").c_str());
  if (shell == nullptr) return false;
  using Execute = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
  const auto execute =
      reinterpret_cast<Execute>(reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteExW")));
  // Left loaded: the shell may still be at work in it when this returns.
  return execute != nullptr && execute(&info) != FALSE;
}

}  // namespace starcz::win32
