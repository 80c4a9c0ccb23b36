// Who holds a file, through the Restart Manager. Loaded at run time: the
// exe must start where rstrtmgr.dll is missing (Wine's may lack it) and
// import nothing Windows 7 lacks.
#include <windows.h>
// After windows.h, whose types it uses.
#include <restartmanager.h>

#include "files/wide_win32.h"
#include "shell/explain.h"

namespace starcz {

// The answer is a best effort: a missing library, a missing function or a failed call gives an
// empty list and no error, so an empty list does not prove that the file is free.
std::vector<std::string> programs_holding(const std::string& path) {
  using Start = DWORD(WINAPI*)(DWORD*, DWORD, WCHAR*);
  using Register = DWORD(WINAPI*)(DWORD, UINT, LPCWSTR*, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*);
  using List = DWORD(WINAPI*)(DWORD, UINT*, UINT*, RM_PROCESS_INFO*, DWORD*);
  using End = DWORD(WINAPI*)(DWORD);
  std::vector<std::string> names;
  const HMODULE dll = LoadLibraryW(L"rstrtmgr.dll");
  if (dll == nullptr) return names;
  const auto start = reinterpret_cast<Start>(reinterpret_cast<void*>(GetProcAddress(dll, "RmStartSession")));
  const auto add =
      reinterpret_cast<Register>(reinterpret_cast<void*>(GetProcAddress(dll, "RmRegisterResources")));
  const auto list = reinterpret_cast<List>(reinterpret_cast<void*>(GetProcAddress(dll, "RmGetList")));
  const auto end = reinterpret_cast<End>(reinterpret_cast<void*>(GetProcAddress(dll, "RmEndSession")));
  DWORD session = 0;
  WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
  // All four functions must be there before a session starts, so that a started one can also be
  // ended.
  if (start != nullptr && add != nullptr && list != nullptr && end != nullptr &&
      start(&session, 0, key) == 0) {
    // The wide path needs a name of its own, since the array below only points into it.
    const std::wstring file = files::wide_path(path);
    LPCWSTR files_to_ask[] = {file.c_str()};
    if (add(session, 1, files_to_ask, 0, nullptr, 0, nullptr) == 0) {
      RM_PROCESS_INFO found[8];
      UINT needed = 0;
      UINT count = 8;
      DWORD reasons = 0;
      const DWORD code = list(session, &needed, &count, found, &reasons);
      // With more holders than the array has room for, the call reports ERROR_MORE_DATA; the
      // loop's own limit of 8 keeps it inside the array whatever count says.
      if (code == 0 || code == ERROR_MORE_DATA) {
        for (UINT i = 0; i < count && i < 8; ++i) {
          const std::string name = files::from_wide(found[i].strAppName);
          if (!name.empty()) names.push_back(name);
        }
      }
    }
    // Ends the session even when a call above failed, and before the library that holds this
    // function is unloaded.
    end(session);
  }
  FreeLibrary(dll);
  return names;
}

}  // namespace starcz
